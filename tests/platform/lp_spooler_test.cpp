#include "platform/lp_spooler.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(LpSpooler, OnlyAnAnswerThatNamesADestinationNamesOne) {
  EXPECT_TRUE(namesDefaultDestination("system default destination: office\n"));
  EXPECT_TRUE(namesDefaultDestination("system default destination: office/duplex\n"));
  EXPECT_FALSE(namesDefaultDestination("no system default destination\n"));
  EXPECT_FALSE(namesDefaultDestination("system default destination: \n"));
  EXPECT_FALSE(namesDefaultDestination("lpstat: Bad file descriptor\n"));
  EXPECT_FALSE(namesDefaultDestination(""));
}

}  // namespace
}  // namespace quorvel
