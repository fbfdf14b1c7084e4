/*
 * Checks how the save subcommand reads its arguments: the rate and the text it is shown as, the
 * rates it refuses, and which question the given entries ask. Each test parses a list of words
 * into a case, or takes the message of the error that stopped it.
 */
#include "cli/save_case.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/cases.h"

namespace quorvel {
namespace {

// The case `quorvel save WORDS...` stands for.
SaveCase saveOf(std::vector<std::string_view> words) {
  const SubcommandDefinition& save = *findSubcommand("save");
  const CommandRequest request = parseCommandLine(save, words);
  return std::get<SaveCase>(caseEntries(save, request, request.entryTexts));
}

std::string refusalOf(std::vector<std::string_view> words) {
  // A refusal yields its message and success the word "accepted", so a rate let through by mistake
  // shows up as a plain mismatch of text.
  try {
    saveOf(std::move(words));
  } catch (const UsageError& error) {
    return error.message;
  }
  return "accepted";
}

TEST(SaveCase, RatesAreReadAsTypedAndShownPlainly) {
  // The text shown is rebuilt rather than echoed: +04.50 loses its plus sign and its spare zeros,
  // and -0 its minus sign. 100 is the highest rate taken, and -99.99 is still above the lower
  // limit.
  struct {
    std::string_view typed;
    Extended percent;
    std::string_view shown;
  } const cases[] = {
      {"4", 4, "4"},
      {"+04.50", Extended(45) / 10, "4.5"},
      {"-0", 0, "0"},
      {"-0.5", Extended(-5) / 10, "-0.5"},
      {"4%", 4, "4"},
      {"100", 100, "100"},
      {"-99.99", Extended(-9999) / 100, "-99.99"},
  };
  for (const auto& c : cases) {
    const SaveCase saveCase = saveOf({"--rate", c.typed, "--years", "1"});
    EXPECT_EQ(saveCase.plan.ratePercent, c.percent) << c.typed;
    EXPECT_EQ(saveCase.rateText, c.shown) << c.typed;
  }
}

TEST(SaveCase, RatesOutOfRangeOrNotNumbersAreRefused) {
  // 1e2 would be 100 and in range, but exponents are not read in a rate.
  struct {
    std::string_view typed;
    std::string_view why;
  } const cases[] = {
      {"-100", "must be above -100 and at most 100 percent"},
      {"100.01", "must be above -100 and at most 100 percent"},
      {"1e2", "is not a rate in percent, such as 4, 2.5 or -0.5"},
      {"4,5", "is not a rate in percent, such as 4, 2.5 or -0.5"},
      {".", "is not a rate in percent, such as 4, 2.5 or -0.5"},
      {"-", "is not a rate in percent, such as 4, 2.5 or -0.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusalOf({"--rate", c.typed, "--years", "1"}),
              "--rate: \"" + std::string(c.typed) + "\" " + std::string(c.why));
  }
}

TEST(SaveCase, TheEntriesGivenSayWhatIsAsked) {
  // With years, a target asks for the deposit and no target asks for the balance, whether or not a
  // deposit is given. With a deposit and a target but no years, the number of periods is asked.
  EXPECT_EQ(saveOf({"--rate", "4", "--years", "15", "--target", "100000"}).question, SaveQuestion::Deposit);
  EXPECT_EQ(saveOf({"--rate", "4", "--years", "15", "--deposit", "100"}).question, SaveQuestion::Balance);
  EXPECT_EQ(saveOf({"--rate", "4", "--years", "15"}).question, SaveQuestion::Balance);
  const SaveCase periods = saveOf({"--rate", "4", "--deposit", "100", "--target", "1000", "--frequency", "weekly"});
  EXPECT_EQ(periods.question, SaveQuestion::Periods);
  // Compounded as often as deposited when left out; the years' periods in the plan.
  EXPECT_EQ(periods.plan.compoundingsPerYear, 52);
  const SaveCase quarterly =
      saveOf({"--rate", "4", "--years", "3", "--frequency", "quarterly", "--compounding", "daily"});
  // 3 years of quarterly deposits are 3 × 4 = 12 periods; daily compounding does not change that
  // count.
  EXPECT_EQ(quarterly.plan.periods, 12);
  EXPECT_EQ(quarterly.plan.compoundingsPerYear, 365);
}

}  // namespace
}  // namespace quorvel
