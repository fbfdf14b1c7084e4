/*
 * Checks how a mortgage offer is written out as CSV, JSON, a compact text table and a page of
 * text. Helpers build an offer, compute its terms and send it through a table writer into an
 * object that gathers the bytes in a string. The tests compare that string with exact text, or
 * look for a piece of it, once the buffer has been committed.
 */
#include "cli/mortgage_case.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "cli/json.h"
#include "cli/text_table.h"

namespace quorvel {
namespace {

// Standard output as a string; nothing is read.
class OutputOnly : public CommandStreams {
 public:
  std::string out;
  void write(std::string_view bytes) override { out += bytes; }
  void error(std::string_view) override {}
  std::unique_ptr<TextSource> openInput(std::string_view) override { return nullptr; }
};

// Amounts are in cents, so 400'000'00 is 400,000.00. The terms are computed from the mortgage as
// it stands at that call, so a caller that changes the mortgage afterwards must call lenderTerms
// again if it checks figures that rest on the change.
MortgageCase offer(Cents amount, std::string rate, Extended ratePercent, PaymentFrequency frequency,
                   std::optional<int> termYears = std::nullopt) {
  MortgageCase offer;
  offer.mortgage.amount = amount;
  offer.mortgage.ratePercent = ratePercent;
  offer.mortgage.amortizationYears = 30;
  offer.mortgage.frequency = frequency;
  offer.mortgage.termYears = termYears;
  offer.terms = lenderTerms(offer.mortgage);
  offer.rateText = std::move(rate);
  offer.layout = MortgageLayout::Summary;
  return offer;
}

MortgageCase monthly() { return offer(400'000'00, "4.89", Extended(489) / 100, PaymentFrequency::Monthly); }
// The same loan as monthly(), apart from the payment frequency and a term of 5 years.
MortgageCase accelerated() {
  return offer(400'000'00, "4.89", Extended(489) / 100, PaymentFrequency::AcceleratedBiWeekly, 5);
}

enum class Format { Csv, Json, Text };

struct LabelledCase {
  MortgageCase mortgageCase;
  std::optional<Cell> label;  // with many cases
};

// The summaries of the cases as one run writes them.
std::string written(Format format, const std::vector<LabelledCase>& cases) {
  OutputOnly streams;
  OutputBuffer out(streams, false);
  const TableShape shape = mortgageTableShape(MortgageLayout::Summary);
  // The first label decides for the whole run whether the CSV and JSON writers are told of many
  // cases, so the list must not be empty and its cases should be labelled all or none.
  const bool manyCases = cases.front().label.has_value();
  std::unique_ptr<TableOutput> table;
  if (format == Format::Csv) table = std::make_unique<CsvTable>(out, shape, manyCases);
  if (format == Format::Json) table = std::make_unique<JsonTable>(out, shape, manyCases);
  if (format == Format::Text) table = std::make_unique<TextTable>(out, shape);
  table->start();
  for (const LabelledCase& c : cases) writeMortgageTable(c.mortgageCase, c.label, *table);
  table->finish(true);
  out.commit();
  return streams.out;
}

TEST(MortgageCase, ASummaryRowBeginsWithTheOfferItSums) {
  constexpr std::string_view Header =
      "amount,rate,amortization,frequency,compounding,term,payment,last_payment,payments,payoff_years,"
      "payoff_periods,total_interest,total_paid,term_balance,term_interest,interest_saved,payments_saved,"
      "effective_annual_rate,periodic_rate,qualifying_rate,qualifying_payment\r\n";
  // The figures tie together: 359 payments of 2108.57 and a last one of 2104.74 make 759081.37,
  // and taking off the 400000.00 borrowed leaves 359081.37 of interest. A field without a value,
  // such as the term here, stays empty between its commas.
  EXPECT_EQ(written(Format::Csv, {{monthly(), std::nullopt}}),
            std::string(Header) + "400000.00,4.89,30,monthly,semi-annual,,2108.57,2104.74,360,30,0,359081.37,"
                                  "759081.37,,,,,4.949780,0.403410,6.89,2605.87\r\n");
  // Labels add the leading case column, and a label with a comma in it is quoted. In the second
  // row 659 payments at 26 a year are 25 years and 9 periods, and 658 payments of 1054.29 plus
  // 165.64 make 693888.46.
  EXPECT_EQ(written(Format::Csv, {{monthly(), Cell::whole(1)}, {accelerated(), Cell::words("credit, union")}}),
            "case," + std::string(Header) +
                "1,400000.00,4.89,30,monthly,semi-annual,,2108.57,2104.74,360,30,0,359081.37,759081.37,,,,,4.949780,"
                "0.403410,6.89,2605.87\r\n"
                "\"credit, union\",400000.00,4.89,30,accelerated-bi-weekly,semi-annual,5,1054.29,165.64,659,25,9,"
                "293888.46,693888.46,354408.09,91465.79,,,4.949780,0.185987,6.89,1302.94\r\n");
}

TEST(MortgageCase, LumpSumsAreAListInJsonEvenWhenThereAreNone) {
  MortgageCase prepaid = monthly();
  // Each entry is an amount in cents and the number of the payment it follows, so {2'500'50, 24}
  // is written as 2500.50@24.
  prepaid.mortgage.lumpSums = {{5'000'00, 12}, {2'500'50, 24}};
  const std::string none = written(Format::Json, {{monthly(), std::nullopt}});
  const std::string two = written(Format::Json, {{prepaid, std::nullopt}});
  EXPECT_NE(none.find("\"lump_sums\": [], "), std::string::npos) << none;
  EXPECT_NE(two.find("\"lump_sums\": [\"5000.00@12\", \"2500.50@24\"], "), std::string::npos) << two;
  EXPECT_EQ(none.find("null, \"summary\""), std::string::npos) << none;
}

TEST(MortgageCase, EachPrepaymentHasALineOfItsOwnInText) {
  MortgageCase case_ = monthly();
  case_.mortgage.extraEachPayment = 200'00;
  case_.mortgage.annualLumpSum = 5'000'00;
  case_.mortgage.lumpSums = {{10'000'00, 12}, {999'999'999'99, 24}};
  // The terms from monthly() were computed before the prepayments were added.
  case_.terms = lenderTerms(case_.mortgage);
  OutputOnly streams;
  OutputBuffer out(streams, false);
  writeMortgageText(case_, out);
  out.commit();
  EXPECT_NE(streams.out.find("\nPrepayments               $200.00 with every payment\n"
                             "                          $5,000.00 after the last payment of each year\n"
                             "                          $10,000.00 after payment 12\n"
                             "                          $999,999,999.99 after payment 24\n"),
            std::string::npos)
      << streams.out;
}

TEST(MortgageCase, ManyOffersInTextStandSideBySideOneLineEach) {
  const std::vector<std::string> lines = {
      "    Amount   Rate Yrs Paid/yr Comp Term  Payment Pmts  Interest Effective Case",
      " 400000.00  4.89%  30 12         2       2108.57  360 359081.37 4.949780% 1",
      " 400000.00  4.89%  30 26 acc.    2    5  1054.29  659 293888.46 4.949780% bank-a",
      // The label comes last, so that no label pushes a figure out of line,
      // and a byte in it that is no UTF-8 reaches no terminal.
      " 400000.00  4.89%  30 12         2       2108.57  360 359081.37 4.949780% a credit union's?offer",
  };
  EXPECT_EQ(written(Format::Text, {{monthly(), Cell::whole(1)},
                                   {accelerated(), Cell::words("bank-a")},
                                   {monthly(), Cell::words("a credit union's\xffoffer")}}),
            lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n");
  // Labels begin in column 75, so six characters fit: the line of bank-a is exactly 80 wide. The
  // fourth line is not checked because its label of 22 characters runs on to column 96.
  for (size_t i = 0; i < 3; ++i) EXPECT_LE(lines[i].size(), 80u) << lines[i];
}

}  // namespace
}  // namespace quorvel
