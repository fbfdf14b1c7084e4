/*
 * Checks how numbers are printed through "#" pictures, on three levels. parsePicture splits a
 * picture into fields and the literal text around them, formatField turns one value into one
 * field's characters, and printWithPicture walks values and fields together and writes to the
 * screen or printer. The tables pin the exact characters, spaces included. The last tests cover
 * appendPlainDecimal, which gives the same digits without a field width, and close with a seeded
 * comparison against formatField, so a change to rounding in one must be matched in the other.
 */
#include "console/print_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/program_end.h"
#include "support/failure_checks.h"
#include "support/screen_asserts.h"

namespace quorvel {
namespace {

using testing::printerLines;
using testing::TestConsole;
using testing::trimmedRow;

// One picture statement on a fresh screen; returns row 1 as written, with
// the trailing blanks the statement itself wrote (the cursor tells how far
// it got).
std::string statementOnScreen(std::string_view picture, std::initializer_list<PictureValue> values,
                              LineEnding ending = LineEnding::Stay) {
  // A fresh console starts at row 1, column 1, so the cursor column less one is the number of
  // characters written. That holds only while the text stays on row 1, which the check below
  // guards; after a wrap the column would belong to another row.
  TestConsole t;
  printWithPicture(t.console, Destination::Screen, picture, values, ending);
  const ScreenModel& screen = t.console.screen();
  EXPECT_EQ(screen.cursorRow(), 1) << "statement left row 1";
  return screen.rowText(1).substr(0, screen.cursorColumn() - 1);
}

// The count check is not fatal, so for a picture without fields at(0) throws rather than reading
// past the end.
PictureField onlyField(std::string_view picture) {
  const NumericPicture parsed = parsePicture(picture);
  EXPECT_EQ(parsed.fields.size(), 1u) << picture;
  return parsed.fields.at(0);
}

// Literals and fields alternate, beginning and ending with a literal: literals[i] stands before
// fields[i], and the last one follows the last field. There is thus one literal more than fields,
// empty where a picture starts or ends with a field or two fields touch.
TEST(Pictures, FieldsAreReadAsLaidOut) {
  struct Layout {
    std::string_view picture;
    std::vector<std::string> literals;
    // P counts the places before the point, with "$$" and commas among them, and D the "#" after
    // it. PIC_MONEY has P 11 and D 2, so its field is 11 + 1 + 2 = 14 characters wide.
    std::vector<PictureField> fields;  // P, point, D, dollar, commas
  };
  const PictureField whole3{3, false, 0, false, false};
  const Layout layouts[] = {
      {PIC_PROJECTION_ROW,
       {"", std::string(10, ' '), std::string(7, ' '), std::string(9, ' '), ""},
       {whole3, {9, true, 2, false, true}, {10, true, 2, false, true}, {10, true, 2, false, true}}},
      {PIC_MONEY_ROW,
       {"", std::string(8, ' '), std::string(5, ' '), std::string(7, ' '), ""},
       {whole3, {11, true, 2, true, true}, {12, true, 2, true, true}, {12, true, 2, true, true}}},
      {PIC_MONEY, {"", ""}, {{11, true, 2, true, true}}},
      {PIC_PERCENT, {std::string(9, ' '), "%"}, {{2, true, 2, false, false}}},
      {PIC_WHOLE, {std::string(12, ' '), ""}, {{2, false, 0, false, false}}},
      {PIC_GROWTH_RESULT,
       {"", " at ", "% compounded annually for ", " years = ", ""},
       {{9, true, 2, true, true},
        {3, true, 4, false, false},
        {2, true, 2, false, false},
        {11, true, 2, true, true}}},
      {PIC_DECIMAL, {std::string(9, ' '), ""}, {{2, true, 2, false, false}}},
      {PIC_COMPARISON_ROW,
       {" ", std::string(6, ' '), "%   ", "  ", "  ", "   ", ""},
       {whole3,
        {2, true, 2, false, false},
        {11, true, 2, true, true},
        {9, true, 2, true, true},
        {11, true, 2, true, true},
        {11, true, 2, true, true}}},
      {PIC_INTEREST_SUMMARY,
       {"Total Interest Paid over ", " Years at ", "%    =   ", ""},
       {{2, true, 2, false, false}, {2, true, 2, false, false}, {10, true, 2, true, true}}},
      {PIC_YEAR_TOTALS,
       {"Totals:    ", std::string(6, ' '), ""},
       {{11, true, 2, true, true}, {11, true, 2, true, true}}},
      {PIC_LOAN_TERMS,
       {" ", std::string(19, ' '), "%" + std::string(22, ' '), ""},
       {{11, true, 2, true, true}, {2, true, 2, false, false}, {2, true, 2, false, false}}},
  };
  for (const Layout& layout : layouts) {
    const NumericPicture parsed = parsePicture(layout.picture);
    EXPECT_EQ(parsed.literals, layout.literals) << layout.picture;
    EXPECT_EQ(parsed.fields, layout.fields) << layout.picture;
  }
}

TEST(Pictures, FieldBoundariesFollowTheFieldCharacters) {
  struct Case {
    std::string_view picture;
    std::vector<std::string> literals;
    std::vector<PictureField> fields;
  };
  // MaxFieldWidth is 24, so of these 26 places the first field takes 24 and the second the other
  // 2.
  const std::string run26(26, '#');
  const Case cases[] = {
      // Where the commas stand does not matter.
      {"#,###,####.##", {"", ""}, {{10, true, 2, false, true}}},
      // A point directly followed by "#" begins a field of its own.
      {"a.##b", {"a", "b"}, {{0, true, 2, false, false}}},
      // A point after a field with no "#" behind it is still its point.
      {"##.x", {"", "x"}, {{2, true, 0, false, false}}},
      // A "," after the point ends the field; a lone "$" and a lone "." are text.
      {"#.#,# $ . $", {"", ",", " $ . $"}, {{1, true, 1, false, false}, {1, false, 0, false, false}}},
      {"$$.##%", {"", "%"}, {{2, true, 2, true, false}}},
      // "$$$#": the third "$" is text that separates "$$" from "#".
      {"$$$#", {"", "$", ""}, {{2, false, 0, true, false}, {1, false, 0, false, false}}},
      // A run wider than the widest field is cut there; the rest is the next field.
      {run26,
       {"", "", ""},
       {{MaxFieldWidth, false, 0, false, false}, {2, false, 0, false, false}}},
      {"no field", {"no field"}, {}},
  };
  for (const Case& c : cases) {
    const NumericPicture parsed = parsePicture(c.picture);
    EXPECT_EQ(parsed.literals, c.literals) << c.picture;
    EXPECT_EQ(parsed.fields, c.fields) << c.picture;
  }
}

// Each statement ends with NewLine unless said otherwise; the row written is
// compared in full, leading spaces included.
TEST(PictureStatements, ShowTheListedFiguresToTheCharacter) {
  struct Case {
    std::string_view picture;
    std::vector<PictureValue> values;
    std::string output;
  };
  // A value's C++ type decides its kind: Integer, single for a float, or double. The kind matters
  // for the digits: 1.005 shows as 1.01, while 1.005f, whose nearest single lies visibly lower,
  // shows as 1.00.
  const Integer i25 = 25;
  // A figure too long for its field is shown after a "%", which pushes the rest of the row right:
  // 123456789.0 needs 15 characters in the 14 of PIC_MONEY. 99999999999.995 first rounds up to
  // 100000000000.00; with "$" and commas that is 19 characters, five too many, so the exponential
  // form is used, with D for a double and E for a single or an Integer.
  const Case cases[] = {
      {PIC_MONEY, {1234.565}, "     $1,234.57"},
      {PIC_MONEY, {1.005}, "         $1.01"},
      {PIC_MONEY, {2.675}, "         $2.68"},
      {PIC_MONEY, {-5.0}, "        -$5.00"},
      {PIC_MONEY, {0.0}, "         $0.00"},
      {PIC_MONEY, {0.5}, "         $0.50"},
      {PIC_MONEY, {-0.001}, "        -$0.00"},
      {PIC_MONEY, {-0.0079648}, "        -$0.01"},
      {PIC_MONEY, {-1234567.89}, "-$1,234,567.89"},
      {PIC_MONEY, {123456789.0}, "%$123,456,789.00"},
      {PIC_MONEY, {-12345678.9}, "%-$12,345,678.90"},
      {PIC_MONEY, {123456789012.0}, "% $123456789.01D+03"},
      {PIC_MONEY, {-123456789012.0}, "%-$123456789.01D+03"},
      {PIC_MONEY, {99999999999.995}, "% $100000000.00D+03"},
      {PIC_PERCENT, {1234.565f}, "         %1234.56%"},
      {PIC_PERCENT, {1.005f}, "          1.00%"},
      {PIC_PERCENT, {-5.0f}, "         -5.00%"},
      {PIC_PERCENT, {-0.5f}, "         -0.50%"},
      {PIC_PERCENT, {0.05f}, "          0.05%"},
      {PIC_PERCENT, {99.995f}, "         %100.00%"},
      {PIC_PERCENT, {1234567.0f}, "         % 1.23E+06%"},
      {PIC_WHOLE, {2.5f}, "             3"},
      {PIC_WHOLE, {3.5f}, "             4"},
      {PIC_WHOLE, {0.4f}, "             0"},
      {PIC_WHOLE, {Integer{0}}, "             0"},
      {PIC_WHOLE, {Integer{100}}, "            %100"},
      {PIC_DECIMAL, {i25}, "         25.00"},
      {PIC_PROJECTION_ROW,
       {Integer{7}, 1000.0, 0.0, 35831.808},
       "  7              1,000.00                0.00             35,831.81"},
      {PIC_MONEY_ROW,
       {Integer{300}, 7.24, 887.24, -0.0079648},
       "300                 $7.24             $887.24                -$0.01"},
      {PIC_GROWTH_RESULT,
       {10000.0, 7.177346f, 10.0f, 20000.0},
       "  $10,000.00 at   7.1773% compounded annually for 10.00 years =     $20,000.00"},
      {PIC_COMPARISON_ROW,
       {25.0f, 10.0f, 100000.0, 894.49, 168346.0, 268346.0},
       "  25      10.00%      $100,000.00       $894.49     $168,346.00      $268,346.00"},
      {PIC_INTEREST_SUMMARY,
       {i25, 10.0f, 168346.47},
       "Total Interest Paid over 25.00 Years at 10.00%    =     $168,346.47"},
      {PIC_LOAN_TERMS,
       {100000.0, 10.5f, i25},
       "    $100,000.00                   10.50%                      25.00"},
      // More values than fields: the picture runs again.
      {PIC_MONEY, {2.5, 3.5}, "         $2.50         $3.50"},
  };
  for (const Case& c : cases) {
    TestConsole t;
    printWithPicture(t.console, Destination::Printer, c.picture, c.values, LineEnding::NewLine);
    // The printer ends an 80-character line by itself before the statement's
    // own line end.
    const std::string lineEnd = c.output.size() == 80 ? "\r\n\r\n" : "\r\n";
    EXPECT_EQ(t.printer.openJob(), c.output + lineEnd) << c.picture;
  }
}

TEST(PictureStatements, FieldsAtTheEdges) {
  // In exponential form the number is scaled to fill the places before the point. 1e120 in
  // PIC_MONEY is written as 100000000.00, which is 10^8, so the exponent left over is 112, of
  // which only the last digit is kept, as "+%2".
  struct Case {
    // substr cuts the literal text off a listed picture to leave its bare field: from PIC_PERCENT,
    // nine spaces go from the front and the "%" from the end, leaving "##.##".
    std::string_view picture;  // one field
    PictureValue value;
    std::string output;
  };
  const std::string run24(MaxFieldWidth, '#');
  // Rounding takes two steps: the value is first put into 16 significant digits, then rounded half
  // away from zero at the field's last place. The double nearest 1.005 lies slightly below it, but
  // its 16 digits read 1.005000000000000, which gives 1.01. Two doubles lower they read
  // 1.004999999999999 and give 1.00.
  const Case cases[] = {
      // The display rounds the decimal form, not the binary value.
      {PIC_MONEY, {0.285}, "         $0.29"},
      {PIC_MONEY, {1.015}, "         $1.02"},
      {PIC_MONEY, {std::nextafter(1.005, 0.0)}, "         $1.01"},  // 16 digits: ...999|67 up
      {PIC_MONEY, {std::nextafter(std::nextafter(1.005, 0.0), 0.0)}, "         $1.00"},
      // A single is never rounded to 7 digits first.
      {PIC_MONEY, {1.005f}, "         $1.00"},
      {PIC_MONEY, {2.675f}, "         $2.67"},
      // An exact zero shows no minus, negative zero included.
      {PIC_MONEY, {-0.0}, "         $0.00"},
      {PIC_PERCENT.substr(9, 5), {-0.0f}, " 0.00"},
      {PIC_WHOLE.substr(12), {-0.4f}, "-0"},
      {PIC_WHOLE.substr(12), {-0.5f}, "-1"},
      {PIC_WHOLE.substr(12), {Integer{-9}}, "-9"},
      {PIC_WHOLE.substr(12), {Integer{-10}}, "%-10"},
      // Carries into a new integer digit.
      {PIC_DECIMAL.substr(9), {9.996}, "10.00"},
      {PIC_DECIMAL.substr(9), {0.996}, " 1.00"},
      {PIC_DECIMAL.substr(9), {-9.996}, "%-10.00"},
      {PIC_MONEY, {9999999.996}, "$10,000,000.00"},
      {PIC_MONEY, {99999999.996}, "%$100,000,000.00"},
      // ... but 9.995 is 9.99499999999999921..., whose 16 digits end in 9s.
      {PIC_DECIMAL.substr(9), {9.995}, " 9.99"},
      // A field filled exactly gets no leading "0" and no leading space.
      {"#.##", {-0.5}, "-.50"},
      {"$$.##", {0.5}, "$0.50"},
      {"$$.##", {-0.5}, "-$.50"},
      {".##", {0.5}, ".50"},
      {".##", {-0.5}, "%-.50"},
      // Four characters too many still shows the figure in full, five go exponential.
      {PIC_MONEY, {-1234567890.0}, "%-$1,234,567,890.00"},
      {PIC_MONEY, {12345678901.0}, "%$12,345,678,901.00"},
      {PIC_MONEY, {-12345678901.0}, "%-$123456789.01D+02"},
      {"#", {Integer{-1234}}, "%-1234"},
      {"#", {Integer{-12345}}, "%-1E+04"},
      {"##", {Integer{-32768}}, "%-32768"},
      // Exponents of 100 and more put "%" in place of the tens digit.
      {PIC_MONEY, {1e120}, "% $100000000.00D+%2"},
      {PIC_MONEY, {-1.7976931348623157e308}, "%-$179769313.49D+%0"},
      {PIC_PERCENT.substr(9, 5), {1e30f}, "% 1.00E+30"},
      {PIC_PERCENT.substr(9, 5), {-3.4028235e38f}, "%-3.40E+38"},
      // Digits beyond the 16 significant ones are zeros.
      {run24, {123456789012345678901234.0}, "123456789012345700000000"},
      // The smallest values round to zero and keep their sign.
      {PIC_MONEY, {4.9406564584124654e-324}, "         $0.00"},
      {PIC_MONEY, {-1e-300}, "        -$0.00"},
      {"###.####", {0.00005}, "  0.0001"},
      {"###.####", {-0.00004999}, " -0.0000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatField(onlyField(c.picture), c.value), c.output)
        << c.picture << " with " << c.value.value;
  }
}

// The two rules part at an exact half: the display moves 2.5 away from zero to 3, while the
// conversion goes to the even 2. Printing a whole number must therefore not go through
// roundToInteger, nor may a calculation take over the displayed figure.
TEST(PictureStatements, DisplayRoundsHalfAwayWhileIntegerConversionRoundsHalfToEven) {
  EXPECT_EQ(formatField(onlyField(PIC_WHOLE), 2.5f), " 3");
  EXPECT_EQ(roundToInteger(2.5f), 2);
  EXPECT_EQ(formatField(onlyField(PIC_WHOLE), -2.5f), "-3");
  EXPECT_EQ(roundToInteger(-2.5f), -2);
}

// Infinity of either sign and NaN have no digits to show, so formatField ends in the failure with
// the text "Overflow" rather than returning a string.
TEST(PictureStatements, NonFiniteValueIsTheOverflowFault) {
  for (double value : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    EXPECT_TRUE(testing::endsInFailure([&] { formatField(onlyField(PIC_MONEY), value); }, "Overflow")) << value;
  }
}

TEST(PictureStatements, WidestFieldWorksAndWiderIsRefused) {
  // parsePicture cuts a run at MaxFieldWidth, so this wider field has to be built by hand. An
  // impossible field gives std::invalid_argument, whereas a value that cannot be shown ends in the
  // Overflow failure.
  const PictureField tooWide{MaxFieldWidth + 1, false, 0, false, false};
  EXPECT_THROW(formatField(tooWide, 1.0), std::invalid_argument);
  const PictureField widest{MaxFieldWidth - 3, true, 2, false, false};
  // 20 digits before the point, 10^281 after them.
  EXPECT_EQ(formatField(widest, -1e300), "%-10000000000000000000.00D+%1");
  // 123456789.125 is exact in binary, so this is a true half and goes up to .13; 12 spaces fill
  // the field to its width of 24.
  EXPECT_EQ(formatField(widest, 123456789.125), "            123456789.13");
}

TEST(PictureStatements, StayLeavesTheCursorAfterTheLastCharacter) {
  TestConsole t;
  printWithPicture(t.console, Destination::Screen, PIC_YEAR_TOTALS, {1234.5, 99.999}, LineEnding::Stay);
  // The text is 11 + 14 + 6 + 14 = 45 characters long, so the cursor waits at column 46 and the
  // next print continues there without a gap. 99.999 carries into a third digit and still fits its
  // field.
  const std::string totals = "Totals:         $1,234.50             $100.00";
  EXPECT_EQ(t.console.screen().cursorRow(), 1);
  EXPECT_EQ(t.console.screen().cursorColumn(), static_cast<int>(totals.size()) + 1);
  t.console.printText(Destination::Screen, "|next", LineEnding::NewLine);
  EXPECT_SCREEN(t.console.screen(), {totals + "|next"});
  EXPECT_EQ(t.console.screen().cursorRow(), 2);

  // The printer's year totals end their line.
  printWithPicture(t.console, Destination::Printer, PIC_YEAR_TOTALS, {1234.5, 99.999}, LineEnding::NewLine);
  EXPECT_EQ(t.printer.openJob(), totals + "\r\n");
}

TEST(PictureStatements, FewerValuesThanFieldsStopAfterTheLastFieldsText) {
  // The literal text after the last value's field is written, nothing of
  // the next field.
  EXPECT_EQ(statementOnScreen(PIC_PROJECTION_ROW, {Integer{7}, 1000.0}),
            "  7              1,000.00       ");
  EXPECT_EQ(statementOnScreen(PIC_PERCENT, {5.0f}), "          5.00%");
  EXPECT_EQ(statementOnScreen(PIC_INTEREST_SUMMARY, {Integer{25}}),
            "Total Interest Paid over 25.00 Years at ");
  // No value: nothing but the ending.
  EXPECT_EQ(statementOnScreen(PIC_MONEY, {}), "");
}

TEST(PictureStatements, MoreValuesThanFieldsRestartThePicture) {
  EXPECT_EQ(statementOnScreen(PIC_PERCENT, {-5.0f, -0.5f, 0.05f}),
            "         -5.00%         -0.50%          0.05%");
  // The third value starts the picture over from its first literal, hence the second "Totals:"
  // with no line end before it, and output stops after the six spaces that follow the first field.
  EXPECT_EQ(statementOnScreen(PIC_YEAR_TOTALS, {1234.5, 99.999, 5.0}),
            "Totals:         $1,234.50             $100.00"
            "Totals:             $5.00      ");
}

// Values are used up by fields, so without a field the restart for leftover values would never
// come to an end; the text is written one time and both values are dropped.
TEST(PictureStatements, PictureWithoutFieldsIsWrittenOnceAsItStands) {
  EXPECT_EQ(statementOnScreen("plain text", {1.0, 2.0}), "plain text");
}

TEST(PictureStatements, OverlongRowWrapsOnScreenAndBreaksOnPrinter) {
  // A "%" field pushes the 80-column comparison row past the line.
  const std::string row =
      "  25      10.00%   %$123,456,789.00       $894.49     $168,346.00      $268,346.00";
  TestConsole t;
  printWithPicture(t.console, Destination::Screen, PIC_COMPARISON_ROW,
                   {25.0f, 10.0f, 123456789.0, 894.49, 168346.0, 268346.0}, LineEnding::NewLine);
  // "%$123,456,789.00" takes 16 characters where the field has 14, so the row grows from 80 to 82.
  // The last two, "00", land on row 2, and the statement's own line end then moves the cursor to
  // row 3.
  EXPECT_SCREEN(t.console.screen(), {row.substr(0, 80), row.substr(80)});
  EXPECT_EQ(t.console.screen().cursorRow(), 3);
  EXPECT_EQ(t.console.screen().cursorColumn(), 1);

  printWithPicture(t.console, Destination::Printer, PIC_COMPARISON_ROW,
                   {25.0f, 10.0f, 123456789.0, 894.49, 168346.0, 268346.0}, LineEnding::NewLine);
  EXPECT_EQ(printerLines(t.printer.openJob()),
            (std::vector<std::string>{row.substr(0, 80), row.substr(80)}));
}

TEST(PictureStatements, ScreenAndPrinterGetTheSameCharacters) {
  TestConsole t;
  t.console.placeCursor(5, 1);
  printWithPicture(t.console, Destination::Screen, PIC_MONEY_ROW, {Integer{12}, 1500.0, -25.125, 1e6},
                   LineEnding::NewLine);
  printWithPicture(t.console, Destination::Printer, PIC_MONEY_ROW, {Integer{12}, 1500.0, -25.125, 1e6},
                   LineEnding::NewLine);
  const std::string row = " 12             $1,500.00             -$25.13         $1,000,000.00";
  EXPECT_EQ(trimmedRow(t.console.screen(), 5), row);
  EXPECT_EQ(t.console.screen().cursorRow(), 6);
  EXPECT_EQ(t.printer.openJob(), row + "\r\n");
}


std::string plainDecimal(PictureValue value, int decimalPlaces) {
  std::string out;
  appendPlainDecimal(out, value, decimalPlaces);
  return out;
}

// The digits come from the same two rounding steps as a field's, but without a width there is no
// "%" and no exponent. Places beyond the 16 significant digits become zeros: the largest double
// prints as its 16 digits and 293 zeros, 309 digits in total.
TEST(PlainDecimals, ShowTheFieldsDigitsWithoutDollarCommasOrExponent) {
  struct Case {
    PictureValue value;
    int decimalPlaces;
    std::string output;
  };
  const Case cases[] = {
      {1.005, 2, "1.01"},
      {2.675, 2, "2.68"},
      {-1234567.89, 2, "-1234567.89"},
      {std::nextafter(std::nextafter(1.005, 0.0), 0.0), 2, "1.00"},
      {9.995, 2, "9.99"},  // 9.99499999999999921...
      {9.996, 2, "10.00"},
      {-9.996, 2, "-10.00"},
      // Rounds to zero: the minus stays, as in "-$0.00"; an exact zero has none.
      {-0.001, 2, "-0.00"},
      {-1e-300, 2, "-0.00"},
      {-0.4f, 0, "-0"},
      {0.0, 2, "0.00"},
      {-0.0, 2, "0.00"},
      {-0.0f, 0, "0"},
      {std::numeric_limits<double>::denorm_min(), 4, "0.0000"},
      {0.00005, 4, "0.0001"},
      {-0.00004999, 4, "-0.0000"},
      // Where a field would overflow, the digits go on.
      {123456789012.0, 2, "123456789012.00"},
      {-99999999999.995, 2, "-100000000000.00"},
      {1e20, 2, "100000000000000000000.00"},
      {123456789012345678901234.0, 0, "123456789012345700000000"},
      {-1e300, 1, "-1" + std::string(300, '0') + ".0"},
      {std::numeric_limits<double>::max(), 0, "1797693134862316" + std::string(293, '0')},
      // A single's own digits, never its 7-digit rounding.
      {14.869800567626953f, 4, "14.8698"},
      {1.005f, 2, "1.00"},
      {2.5f, 0, "3"},
      {-2.5f, 0, "-3"},
      {3.4028235e38f, 0, "3402823466385289" + std::string(23, '0')},
      {Integer{-32768}, 2, "-32768.00"},
      {Integer{100}, 0, "100"},
      {Integer{0}, 4, "0.0000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plainDecimal(c.value, c.decimalPlaces), c.output)
        << c.value.value << " with " << c.decimalPlaces << " places";
  }

  // A string that already holds text keeps it, so a row can be built up value by value.
  std::string row = "year,7,";
  appendPlainDecimal(row, 1234.565, 2);
  EXPECT_EQ(row, "year,7,1234.57");
}

TEST(PlainDecimals, RefuseWhatFormatFieldRefuses) {
  for (double value : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    EXPECT_TRUE(testing::endsInFailure([&] { plainDecimal(value, 2); }, "Overflow")) << value;
  }
  // The number of places must lie between 0 and MaxFieldWidth, both included: -1 and 25 are
  // refused, and 24 gives 0.5 followed by 23 zeros.
  EXPECT_THROW(plainDecimal(1.0, -1), std::invalid_argument);
  EXPECT_THROW(plainDecimal(1.0, MaxFieldWidth + 1), std::invalid_argument);
  EXPECT_EQ(plainDecimal(0.5, MaxFieldWidth), "0.5" + std::string(MaxFieldWidth - 1, '0'));
}

// What formatField shows in a field the value fits, less its spaces, "$" and
// commas, is the plain decimal, on seeded values of every kind.
TEST(PlainDecimals, AreWhatFormatFieldShowsWhereTheValueFits) {
  // A fixed seed makes a failing run repeatable. The generator's sequence is set by the C++
  // standard, but the distribution's is not, so another standard library may draw other values.
  std::mt19937_64 random(20250301);
  // The exponent is drawn evenly, not the value, so small magnitudes come up as often as large
  // ones; an even draw up to 1e15 would hardly ever give a value below 1.
  const auto logUniform = [&](double lowExponent, double highExponent) {
    return std::pow(10.0, std::uniform_real_distribution<double>(lowExponent, highExponent)(random));
  };
  const auto signed_ = [&](double magnitude) { return random() & 1 ? -magnitude : magnitude; };
  std::vector<PictureValue> values;
  for (int i = 0; i < 40'000; ++i) values.emplace_back(signed_(logUniform(-10, 15)));
  for (int i = 0; i < 20'000; ++i) values.emplace_back(static_cast<float>(signed_(logUniform(-10, 15))));
  for (int i = 0; i < 20'000; ++i) {
    // Halfway cases at 0, 2 and 4 places, where the rounding rule decides.
    const std::string text = std::to_string(static_cast<long long>(random() % 10'000'000)) + "." +
                             std::to_string(random() % 1000) + "5";
    // The text has at most eleven digits, so the 16 significant digits of its double give back the
    // written final 5. The float made from the same text need not keep it, and its sign is drawn
    // separately.
    values.emplace_back(signed_(std::strtod(text.c_str(), nullptr)));
    values.emplace_back(static_cast<float>(signed_(std::strtod(text.c_str(), nullptr))));
  }
  // The counter is an int because an Integer can never exceed its own maximum, so the loop would
  // not end.
  for (int i = std::numeric_limits<Integer>::min(); i <= std::numeric_limits<Integer>::max(); i += 7) {
    values.emplace_back(static_cast<Integer>(i));
  }

  struct Field {
    std::string_view picture;
    bool fitsAll;  // wide enough for every value drawn, up to 1e15 with its sign
  };
  // These fields have several places before the point, so a fraction keeps its leading "0" and can
  // match the plain decimal. A field as narrow as "#.##" would show -0.5 as "-.50", while the
  // plain decimal is "-0.50".
  const Field fields[] = {
      {"$$#,###,###,###,###", false},    {"$$#,###,###,###,###.##", false},
      {"$$#,###,###,###.####", false},   {"######################", true},
      {"#####################.##", true}, {"###################.####", true},
  };
  for (const auto& [picture, fitsAll] : fields) {
    const PictureField field = onlyField(picture);
    size_t compared = 0;
    for (const PictureValue& value : values) {
      const std::string shown = formatField(field, value);
      // A leading "%" marks a figure too long for the field, possibly in exponential form, which
      // the plain decimal never uses.
      if (shown.starts_with('%')) continue;
      std::string stripped;
      for (char c : shown) {
        if (c != ' ' && c != '$' && c != ',') stripped += c;
      }
      const std::string plain = plainDecimal(value, field.decimalPlaces);
      // A fatal check stops at the first mismatch, and the hexadecimal form gives the exact value,
      // which the default six-digit output would hide.
      ASSERT_EQ(plain, stripped) << picture << " with " << value.value << " (" << std::hexfloat
                                 << value.value << std::defaultfloat << ", kind "
                                 << static_cast<int>(value.kind) << ")";
      ++compared;
    }
    // Skipped values could let the loop pass without comparing anything, so the count is checked
    // too: fields marked fitsAll may skip none, and the others must compare more than nine tenths.
    if (fitsAll) {
      EXPECT_EQ(compared, values.size()) << picture;
    } else {
      EXPECT_GT(compared, values.size() * 9 / 10) << picture;
    }
  }
}

}  // namespace
}  // namespace quorvel
