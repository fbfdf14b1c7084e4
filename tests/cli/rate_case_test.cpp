/*
 * Checks the rate subcommand, from the words typed to the entries they give, along with the two
 * helpers that word its results. Arguments go through the shared parser and come back as typed
 * entries, with options left out kept as empty optionals. Unanswerable entries must raise a
 * UsageError whose text is compared in full.
 */
#include "cli/rate_case.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cases.h"
#include "core/program_end.h"

namespace quorvel {
namespace {

const SubcommandDefinition& rateCommand() { return *findSubcommand("rate"); }

RateEntries entriesOf(std::vector<std::string_view> arguments) {
  const CommandRequest request = parseCommandLine(rateCommand(), arguments);
  return std::get<RateEntries>(caseEntries(rateCommand(), request, request.entryTexts));
}

TEST(RateCase, PercentIsSixDecimalsRoundedOnceHalvesAwayFromZero) {
  // The input is a fraction and the output a percentage, so 609/10000 is 6.090000. The second case
  // is -0.001234567%, whose seventh decimal, 5, rounds the sixth up to -0.001235.
  const struct {
    Extended fraction;
    std::string_view shown;
  } cases[] = {
      {Extended(609) / 10000, "6.090000"},
      {Extended(-1234567) / Extended(100'000'000'000), "-0.001235"},
      // 2^-9 is 0.1953125%: a half millionth exactly, away from zero either way.
      {Extended(1) / 512, "0.195313"},
      {Extended(-1) / 512, "-0.195313"},
      // Below half a millionth of a percent: no sign on the zero.
      {Extended(-1) / Extended(1'000'000'000'000), "0.000000"},
      {Extended(0), "0.000000"},
      {Extended(89'999'999), "8999999900.000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cell::percent(c.fraction).text, c.shown) << c.fraction;
  // The limit itself is refused on either side of zero, while 89,999,999, the last case above,
  // still has an answer.
  EXPECT_THROW(Cell::percent(Extended(90'000'000)), Failure);
  EXPECT_THROW(Cell::percent(Extended(-90'000'000)), Failure);
}

TEST(RateCase, CompoundingTakesAWordOrACountAndDefaultsToThePaymentsAYear) {
  // Words are matched without regard to case or surrounding spaces, and each becomes a count:
  // Semi-Annual is 2 and daily 365. Compounding that was left out stays empty in the entries even
  // though its default is the payments a year.
  const struct {
    std::vector<std::string_view> arguments;
    std::optional<int> compoundings;
    std::optional<int> paymentsPerYear;
  } cases[] = {
      {{"--rate", "6"}, std::nullopt, std::nullopt},
      {{"--rate", "6", "--compounding", "Semi-Annual"}, 2, std::nullopt},
      {{"--rate", "6", "--compounding", "daily", "--per-year", "26"}, 365, 26},
      {{"--rate", "6", "--compounding", "4"}, 4, std::nullopt},
      {{"--effective", "6.09", "--compounding", " weekly "}, 52, std::nullopt},
  };
  for (const auto& c : cases) {
    const RateEntries entries = entriesOf(c.arguments);
    EXPECT_EQ(entries.compoundingsPerYear, c.compoundings) << c.arguments[1];
    EXPECT_EQ(entries.paymentsPerYear, c.paymentsPerYear) << c.arguments[1];
  }
  // Read as a decimal, not through a double: the Extended nearest 5.49.
  EXPECT_EQ(entriesOf({"--rate", "5.49%"}).nominalPercent, Extended(549) / 100);
  // 5.49 has no exact binary form, so the literal is already rounded to a double before it is
  // widened. The next line can use a double because -2.5 is exact.
  EXPECT_NE(entriesOf({"--rate", "5.49"}).nominalPercent, Extended(5.49));
  EXPECT_EQ(entriesOf({"--effective", "-2.5"}).effectivePercent, Extended(-2.5));
}

TEST(RateCase, EntriesThatAskNothingAnswerableNameTheirOption) {
  // The lower bound for a nominal rate is -100% for each compounding, and the bound itself is
  // refused: 2 a year give -200%, and 24 give -2400%. An effective rate has the one bound of
  // -100%. The word yearly is refused because the word for that count is annual.
  const struct {
    std::vector<std::string_view> arguments;
    std::string_view message;
  } cases[] = {
      {{}, "--rate or --effective is needed"},
      {{"--per-year", "12"}, "--rate or --effective is needed"},
      {{"--rate", "5", "--effective", "5"}, "give --rate or --effective, not both"},
      {{"--rate", "5,5"}, "--rate: \"5,5\" is not a rate in percent, such as 6, -1.5 or 5.49"},
      {{"--rate", "-200", "--compounding", "semi-annual"},
       "--rate: \"-200\" must be above -200% for 2 compoundings a year"},
      // Left out, the compoundings are the payments a year.
      {{"--rate", "-2400", "--per-year", "24"}, "--rate: \"-2400\" must be above -2400% for 24 compoundings a year"},
      {{"--rate", "-100", "--compounding", "annual"}, "--rate: \"-100\" must be above -100% for 1 compounding a year"},
      {{"--effective", "-100"}, "--effective: \"-100\" must be above -100%"},
      {{"--rate", "5", "--per-year", "2.5"}, "--per-year: \"2.5\" must be a whole number from 1 to 1000000"},
      {{"--rate", "5", "--per-year", "weekly"}, "--per-year: \"weekly\" must be a whole number from 1 to 1000000"},
      {{"--rate", "5", "--compounding", "yearly"},
       "--compounding: \"yearly\" must be a whole number from 1 to 1000000, or one of annual, semi-annual, "
       "quarterly, monthly, semi-monthly, bi-weekly, weekly, daily"},
  };
  for (const auto& c : cases) {
    try {
      entriesOf(c.arguments);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const UsageError& error) {
      EXPECT_EQ(error.message, c.message);
    }
  }
}

TEST(RateCase, HowOftenIsSaidAsAPersonSaysIt) {
  // One and two have words of their own; 12 is given as a number.
  EXPECT_EQ(timesAYear(1), "once a year");
  EXPECT_EQ(timesAYear(2), "twice a year");
  EXPECT_EQ(timesAYear(12), "12 times a year");
}

}  // namespace
}  // namespace quorvel
