// The terminal takes its character set from the C library's locale: box
// lines in Unicode in a UTF-8 locale, the terminal's line-drawing set
// otherwise. A C library that cannot load its own C.UTF-8 files (a cross
// build's sysroot without them, where the emulator falls back on the host's
// files of the other byte order) would draw every screen the second way.

#include <gtest/gtest.h>

#include <clocale>
#include <langinfo.h>

namespace quorvel {
namespace {

TEST(Locale, TheCLibraryLoadsItsUtf8Locale) {
  const char* loaded = std::setlocale(LC_ALL, "C.UTF-8");
  ASSERT_NE(loaded, nullptr) << "setlocale(LC_ALL, \"C.UTF-8\") failed";
  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace quorvel
