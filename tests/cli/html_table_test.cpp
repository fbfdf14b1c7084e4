/*
 * Runs the command line in memory and checks the HTML pages it writes, mostly by comparing them
 * with the CSV that the same arguments give. A test passes its arguments to run(), which returns
 * the status and both outputs, and the text helpers then pull rows, labels and single fields out
 * of them as strings. The CSV thus serves as the expected value for the table's rows and for the
 * ends of the chart's first line. Other tests hold the pages to fixed endings, recorded digests
 * and exact error texts. The helpers match the markup literally, so a change in attribute order or
 * line layout of the page can break them while the figures stay right.
 */
#include "cli/html_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace quorvel {
namespace {

// Standard output and error as strings; no input.
class PageStreams : public CommandStreams {
 public:
  std::string out;
  std::string err;
  void write(std::string_view bytes) override { out += bytes; }
  void error(std::string_view line) override { err += std::string(line) + "\n"; }
  // Throws instead of handing out an empty source, so a command that tries to read input cannot
  // pass for one that found nothing to read.
  std::unique_ptr<TextSource> openInput(std::string_view) override { throw InputUnreadable{"no input here"}; }
};

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The arguments start at the command's name, without a program name before it. Each call has
// streams of its own, so the output of one run never mixes with that of another.
Outcome run(std::vector<std::string_view> arguments) {
  PageStreams streams;
  const int status = runCommandLine(arguments, streams);
  return {status, streams.out, streams.err};
}

// Splits at LF and drops one CR before it, so CSV and page text come out alike. A final line end
// adds no empty line: "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();  // CSV's record ends are CR LF
    all.push_back(line);
  }
  return all;
}

// The rows of the page's table of rows, each as the CSV would write it.
std::vector<std::string> tableRows(const std::string& page) {
  const size_t table = page.find("<table class=\"rows\">");
  std::vector<std::string> rows;
  // A page without such a table gives no rows, which a caller sees as an empty list and not as an
  // error.
  if (table == std::string::npos) return rows;
  const std::string body = page.substr(table, page.find("</table>", table) - table);
  // A cell matches only if its content is plain text: markup inside it would leave the cell out of
  // the row.
  const std::regex cell("<td[^>]*>([^<]*)</td>");
  for (const std::string& line : lines(body)) {
    // Depends on the page putting each row on a line of its own; heading rows, which open with th,
    // are passed over here.
    if (!line.starts_with("<tr><td")) continue;
    std::string row;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), cell); it != std::sregex_iterator(); ++it) {
      if (!row.empty()) row += ',';
      row += (*it)[1].str();
    }
    rows.push_back(row);
  }
  return rows;
}

// The search resumes one character after each find, so overlapping occurrences would count too;
// the tags and phrases looked for here cannot overlap themselves.
size_t count(const std::string& text, const std::string& what) {
  size_t found = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
  return found;
}

// The text of the first label at the given end of the chart's first line, or "" if there is none.
// The end goes into the pattern unescaped, so it must hold no regex characters; callers pass
// "first" or "last".
std::string valueLabel(const std::string& page, std::string_view end) {
  const std::regex label("class=\"value-label line-0\" data-end=\"" + std::string(end) + "\"[^>]*>([^<]*)<");
  std::smatch found;
  return std::regex_search(page, found, label) ? found[1].str() : "";
}

// A field of a CSV row that holds no quotes.
std::string field(const std::string& row, size_t index) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string one; std::getline(in, one, ',');) fields.push_back(one);
  // The index counts from zero, and one past the last field gives "" instead of failing.
  return index < fields.size() ? fields[index] : "";
}

TEST(HtmlReport, RowsAreTheCsvsAndTheChartHasAPointAYearShown) {
  struct Case {
    std::vector<std::string_view> arguments;
    size_t rowsAYear;  // of the CSV, where the page shows the last of each year
    size_t drawn;      // the column of the chart's first line
    size_t years;
    size_t firstYearEnd;  // the CSV's row of the first year's end
  };
  // The last two numbers differ by how often rows fall: with monthly rows the first year ends at
  // row 11 counting from zero, with bi-weekly ones at row 25, with yearly ones at row 0.
  const std::vector<Case> cases = {
      {{"project", "--start", "1200", "--add", "1200", "--rate", "10", "--years", "25"}, 1, 3, 25, 0},
      {{"project", "--start", "100000", "--rate", "20", "--inflation", "5", "--years", "30", "--withdraw", "14.5"}, 1, 3, 30, 0},
      // Four years of months are not long: every month is shown.
      {{"schedule", "--amount", "100000", "--rate", "10", "--years", "4"}, 1, 4, 4, 11},
      {{"schedule", "--amount", "100000", "--rate", "10", "--years", "25"}, 12, 4, 25, 11},
      {{"mortgage", "--amount", "300000", "--rate", "5.5", "--amortization", "25", "--yearly"}, 1, 5, 25, 0},
      {{"mortgage", "--amount", "300000", "--rate", "5.5", "--amortization", "25", "--frequency", "bi-weekly"}, 26, 6, 25, 25},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> csvArguments = c.arguments;
    csvArguments.insert(csvArguments.end(), {"--format", "csv"});
    std::vector<std::string_view> pageArguments = c.arguments;
    pageArguments.insert(pageArguments.end(), {"--format", "html"});
    const Outcome csv = run(csvArguments);
    const Outcome page = run(pageArguments);
    const std::string name(c.arguments[0]);
    ASSERT_EQ(page.status, 0) << name << page.err;

    std::vector<std::string> csvRows = lines(csv.out);
    csvRows.erase(csvRows.begin());  // the header
    std::vector<std::string> shown;
    for (size_t i = 0; i < csvRows.size(); ++i) {
      // Keeps the last row of each year, and the very last row even if its year is not full. With
      // 12 rows a year and 300 rows, that is rows 11, 23 and so on to 299, 25 in all.
      if ((i + 1) % c.rowsAYear == 0 || i + 1 == csvRows.size()) shown.push_back(csvRows[i]);
    }
    EXPECT_EQ(tableRows(page.out), shown) << name;
    EXPECT_EQ(count(page.out, "<circle class=\"point line-0\""), c.years) << name;
    // The first point is the first year's end, the last the table's last row.
    EXPECT_EQ(valueLabel(page.out, "first"), field(csvRows[c.firstYearEnd], c.drawn)) << name;
    EXPECT_EQ(valueLabel(page.out, "last"), field(shown.back(), c.drawn)) << name;
    // The caption appears only where rows were left out, so a table showing every row must not
    // have it.
    EXPECT_EQ(count(page.out, "<caption>One row a year"), c.rowsAYear > 1 ? 1u : 0u) << name;
  }
}

TEST(HtmlReport, EveryRowWhenAskedAndALongRunSampled) {
  const Outcome all = run({"schedule", "--amount", "100000", "--rate", "10", "--years", "25", "--format", "html", "--all-rows"});
  // 25 years of 12 months; without the option the same schedule shows 25 rows.
  EXPECT_EQ(tableRows(all.out).size(), 300u);
  EXPECT_EQ(count(all.out, "<caption>"), 0u);

  const Outcome longest = run({"schedule", "--amount", "100000", "--rate", "10", "--years", "2730", "--format", "html"});
  ASSERT_EQ(longest.status, 0) << longest.err;
  EXPECT_EQ(tableRows(longest.out).size(), 2730u);
  // Counting from year 1 in steps of 32 gives years 1, 33 and so on to 2721, which is 86 points;
  // the last year, 2730, makes 87. The table above is not sampled and keeps its row for each year.
  EXPECT_EQ(count(longest.out, "<circle class=\"point line-0\""), 87u);
  EXPECT_EQ(count(longest.out, "<figcaption>The chart shows one year in 32 and the last: 87 of 2730 years."), 1u);
}

TEST(HtmlReport, ACaseWithoutRowsSaysSoAndAFaultLeavesTheRowsBeforeIt) {
  const Outcome none = run({"project", "--years", "0", "--format", "html"});
  EXPECT_EQ(none.status, 0);
  EXPECT_NE(none.out.find("<p>There are no rows.</p>\n</section>\n</body>\n</html>\n"), std::string::npos) << none.out;
  EXPECT_EQ(count(none.out, "<svg"), 0u);

  // At 500 percent a balance grows sixfold a year, and 6 to the 396th is about 1.4E308, close to
  // the largest double. The run therefore faults after some hundreds of rows, far short of the
  // years asked for.
  const std::vector<std::string_view> overflowing = {"project", "--start", "1", "--rate", "500", "--years", "32767"};
  std::vector<std::string_view> csvArguments = overflowing;
  csvArguments.insert(csvArguments.end(), {"--format", "csv"});
  std::vector<std::string_view> pageArguments = overflowing;
  pageArguments.insert(pageArguments.end(), {"--format", "html"});
  const Outcome csv = run(csvArguments);
  const Outcome page = run(pageArguments);
  EXPECT_EQ(page.status, 1);
  EXPECT_EQ(page.err, "quorvel: project: Overflow\n");
  EXPECT_EQ(csv.err, page.err);
  std::vector<std::string> csvRows = lines(csv.out);
  csvRows.erase(csvRows.begin());
  // Makes sure that many rows came before the fault, so the comparison below cannot succeed on two
  // empty lists.
  ASSERT_GT(csvRows.size(), 100u);
  EXPECT_EQ(tableRows(page.out), csvRows);
  // The page is whole, and says what the terminal heard.
  EXPECT_TRUE(page.out.ends_with("</tbody></table>\n<p class=\"error\">Overflow</p>\n</section>\n</body>\n</html>\n"))
      << page.out.substr(page.out.size() - 200);

  // Faulting at its first row, and one case of many: each keeps its section.
  const Outcome first = run({"project", "--start", "1D300", "--add", "1D300", "--rate", "1E30", "--years", "1000", "--format", "html"});
  EXPECT_EQ(first.status, 1);
  // No table end is asked for before the error, unlike above, since here the first year already
  // overflows: a rate of 1E30 percent multiplies 1E300 by about 1E28.
  EXPECT_TRUE(first.out.ends_with("<p class=\"error\">Overflow</p>\n</section>\n</body>\n</html>\n")) << first.out;
}

TEST(HtmlReport, ASingleSummaryIsItsEntriesAndEveryFigure) {
  const Outcome page = run({"mortgage", "--amount", "300000", "--rate", "5.5", "--amortization", "25", "--summary", "--format", "html"});
  ASSERT_EQ(page.status, 0) << page.err;
  const Outcome csv = run({"mortgage", "--amount", "300000", "--rate", "5.5", "--amortization", "25", "--summary", "--format", "csv"});
  const std::vector<std::string> csvLines = lines(csv.out);
  // The heading and one record; the lookups below index the second line.
  ASSERT_EQ(csvLines.size(), 2u);
  // Every figure the CSV gives that is not an entry, under its own heading.
  for (const std::string_view name : {"Payment", "Last payment", "Total interest", "Effective annual rate", "Periodic rate"}) {
    EXPECT_NE(page.out.find("<tr><th>" + std::string(name) + "</th><td class=\"n\">"), std::string::npos) << name;
  }
  // Columns count from zero, so these are the 18th and 19th of the record, expected in the page
  // with the same digits as in the CSV.
  EXPECT_NE(page.out.find("<td class=\"n\">" + field(csvLines[1], 17) + "</td>"), std::string::npos) << csvLines[1];
  EXPECT_NE(page.out.find("<td class=\"n\">" + field(csvLines[1], 18) + "</td>"), std::string::npos);
  EXPECT_EQ(page.out.find("<td></td>"), std::string::npos);
  EXPECT_EQ(page.out.find("There are no rows"), std::string::npos);
}

// The cast keeps the digest the same where char is signed: a byte such as 0xC3 would otherwise be
// sign-extended and change the upper bits too. The product wraps modulo 2^64, which is defined for
// unsigned types.
std::uint64_t digestOf(std::string_view bytes) {
  std::uint64_t digest = 0xCBF29CE484222325;  // FNV-1a
  for (const char byte : bytes) digest = (digest ^ static_cast<unsigned char>(byte)) * 0x100000001B3;
  return digest;
}

// The pages' bytes, coordinates and all, recorded once: every platform and
// standard library the program is built for must write the same ones.
TEST(HtmlReport, APageIsTheSameBytesEverywhere) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::uint64_t digest;
  };
  const std::vector<Case> cases = {
      {{"schedule", "--amount", "100000", "--rate", "10", "--years", "25", "--format", "html"}, 0x587c19a661aa6fa8},
      {{"project", "--start", "100000", "--rate", "6", "--inflation", "2", "--years", "400", "--withdraw", "5",
        "--format", "html"},
       0xb6f3360cd9f7e159},
      {{"mortgage", "--amount", "300000", "--rate", "5.5", "--amortization", "25", "--extra", "100", "--yearly",
        "--format", "html"},
       0xa217d67380837b68},
      // Figures near the largest double, drawn in scaled units.
      {{"project", "--start", "1D300", "--rate", "100", "--years", "25", "--format", "html"}, 0xe47b1c8ed604488e},
  };
  for (const Case& c : cases) {
    const Outcome page = run(c.arguments);
    // Any change to a page's bytes, even an intended one, fails here. The message prints the new
    // digest in hex, in the form the table above uses.
    EXPECT_EQ(digestOf(page.out), c.digest) << c.arguments[0] << std::hex << ": digest 0x" << digestOf(page.out);
  }
}

TEST(HtmlReport, AReportIsForTheTablesOfYears) {
  struct Case {
    std::vector<std::string_view> arguments;
    // Only the start of the message is compared, so the text after "unknown option" is left open.
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"growth", "--cost", "1000", "--value", "2000", "--years", "5", "--format", "html"},
       "quorvel: growth: --format html is for project, schedule, mortgage and save\n"},
      {{"compare", "--amount", "1000", "--rate", "5", "--years", "5", "--vary", "rate", "--step", "1", "--format=html"},
       "quorvel: compare: --format html is for project, schedule, mortgage and save\n"},
      {{"tvm", "--n", "360", "--rate", "6", "--pv", "100000", "--format", "html"},
       "quorvel: tvm: --format html is for project, schedule, mortgage and save\n"},
      {{"rate", "--rate", "5.49", "--format=html"},
       "quorvel: rate: --format html is for project, schedule, mortgage and save\n"},
      {{"schedule", "--amount", "1000", "--rate", "5", "--years", "5", "--all-rows"},
       "quorvel: schedule: --all-rows goes with --format html\n"},
      {{"project", "--years", "5", "--format", "html", "--all-rows"}, "quorvel: project: unknown option"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.arguments);
    // Status 2 marks arguments that are refused, as against 1 for a calculation that overflows.
    // The empty output checked below shows that no part of a page is written before the refusal.
    EXPECT_EQ(outcome.status, 2) << c.arguments[0];
    EXPECT_TRUE(outcome.err.starts_with(c.error)) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
}

}  // namespace
}  // namespace quorvel
