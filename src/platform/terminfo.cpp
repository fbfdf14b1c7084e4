#include "platform/terminfo.h"

#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>
// Last: its capability macros (bell, lines, columns, ...) would rename anything after it.
#include <term.h>

namespace quorvel {

namespace {

// Extended capabilities have no place in strnames; these are the ones with a meaning here.
constexpr const char* ExtendedKeys[] = {"kLFT5", "kRIT5", "kEND5"};

}  // namespace

const char* terminfoString(const char* name) {
  const char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

std::string missingScreenCapabilities() {
  const bool addressesCursor = terminfoString("cup") != nullptr;
  const bool clears = terminfoString("clear") != nullptr;
  if (!addressesCursor && !clears) return "cannot address the cursor or clear the screen";
  if (!addressesCursor) return "cannot address the cursor";
  if (!clears) return "cannot clear the screen";
  return "";
}

std::string missingScreenCapabilitiesOfTerm() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return "";
  std::string lacking = missingScreenCapabilities();
  del_curterm(cur_term);
  return lacking;
}

std::vector<EntryKey> terminfoKeys() {
  std::vector<EntryKey> keys;
  auto add = [&keys](const char* name) {
    if (const char* bytes = terminfoString(name); bytes != nullptr && *bytes != '\0') keys.emplace_back(name, bytes);
  };
  for (const char* const* name = strnames; *name != nullptr; ++name) {
    if ((*name)[0] == 'k') add(*name);
  }
  for (const char* name : ExtendedKeys) add(name);
  return keys;
}

}  // namespace quorvel
