#pragma once
// Tests that read the terminfo entries installed on this machine, as the
// program reads the one of its terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>
// Last: its capability macros would rename what follows it.
#include <term.h>

namespace quorvel::testing {

// Loads the entry for `terminalType` and returns what `read` takes from it
// (a value of its type's default when there is no such entry, which fails
// the test).
template <typename Read>
auto fromInstalledEntry(const char* terminalType, Read read) -> decltype(read()) {
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  int status = 0;
  const bool loaded = setupterm(terminalType, devNull, &status) == OK;
  decltype(read()) value{};
  if (loaded) {
    value = read();
    del_curterm(cur_term);
  }
  close(devNull);
  EXPECT_TRUE(loaded) << "no terminfo entry for " << terminalType;
  return value;
}

}  // namespace quorvel::testing
