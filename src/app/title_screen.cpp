/*
 * Builds the title screen as a list of strings and prints it. Each boxed row is put together by
 * small helpers that add the indent, the side bars and the padding. titleScreenLines returns the
 * finished rows without needing a console; showTitleScreen clears the viewport, prints them and
 * then pauses. The helpers check no lengths, so a changed text must still fit its box.
 */
#include "app/title_screen.h"

#include "forms/prompts.h"

namespace quorvel {

namespace {

// The texts inside the boxes. Box widths and indents are fixed; the
// texts are centred in them, any odd space on the left.
constexpr const char* PackageName = "Keldara";
constexpr const char* ReleaseLine = "Release 2.1, 14 March 1991, by Oakfen Ledgerworks";
constexpr const char* DistributionNotice = "MIT License: free to use, change and share, with no warranty";
constexpr const char* DescriptionFirstLine = "Savings and retirement projections, compound growth and Canadian";
constexpr const char* DescriptionSecondLine = "mortgage comparisons and schedules, on the screen or printed.";
constexpr const char* ContactLines[] = {
    "Oakfen Ledgerworks",
    "Box 417, Fernholm Crossing",
    "ledgerworks@oakfen.example.org",
};

std::string spaces(std::size_t count) { return std::string(count, ' '); }

// The piece is a string, not a char, because a box character such as ─ takes three bytes in UTF-8.
std::string repeated(const char* piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

std::string boxEdge(std::size_t indent, const char* left, std::size_t width, const char* right) {
  return spaces(indent) + left + repeated("─", width) + right;
}

// `text` (plain ASCII) centred in `width` columns, any odd space on the left.
std::string centred(std::string_view text, std::size_t width) {
  // size() counts bytes, which equal columns only for ASCII. A text longer than the width would
  // make this unsigned subtraction wrap round. The release line's 49 characters in 62 columns
  // leave 13 free: 7 go left and 6 right.
  const std::size_t free = width - text.size();
  const std::size_t left = (free + 1) / 2;
  return spaces(left) + std::string(text) + spaces(free - left);
}

std::string boxRow(std::size_t indent, std::string_view inside) { return spaces(indent) + "│" + std::string(inside) + "│"; }

// Description text: 4 spaces in from the box's left side.
std::string indentedInside(std::string_view text, std::size_t width) {
  // The text may hold at most width - 4 bytes, 67 in the description box.
  return spaces(4) + std::string(text) + spaces(width - 4 - text.size());
}

}  // namespace

std::vector<std::string> titleScreenLines() {
  // Widths count the columns between the side bars, so a row ends at column indent + width + 2: 76
  // for the description box.
  constexpr std::size_t NameIndent = 21, NameWidth = 35;
  constexpr std::size_t ReleaseIndent = 7, ReleaseWidth = 62;
  constexpr std::size_t AboutIndent = 3, AboutWidth = 71;
  constexpr std::size_t ContactIndent = 19, ContactWidth = 44;

  std::vector<std::string> lines{
      boxEdge(NameIndent, "┌", NameWidth, "┐"),
      boxRow(NameIndent, centred(PackageName, NameWidth)) + " ",
      boxEdge(NameIndent, "└", NameWidth, "┘") + " ",
      "",
      boxEdge(ReleaseIndent, "┌", ReleaseWidth, "┐"),
      boxRow(ReleaseIndent, centred(ReleaseLine, ReleaseWidth)),
      boxRow(ReleaseIndent, centred(DistributionNotice, ReleaseWidth)),
      boxEdge(ReleaseIndent, "└", ReleaseWidth, "┘"),
      "",
      boxEdge(AboutIndent, "┌", AboutWidth, "┐"),
      boxRow(AboutIndent, indentedInside(DescriptionFirstLine, AboutWidth)) + spaces(3),
      boxRow(AboutIndent, indentedInside(DescriptionSecondLine, AboutWidth)),
      boxEdge(AboutIndent, "└", AboutWidth, "┘"),
      "",
      boxEdge(ContactIndent, "┌", ContactWidth, "┐"),
  };
  // Three contact rows and the closing edge follow the 15 rows above, which makes 19.
  for (const char* contact : ContactLines) lines.push_back(boxRow(ContactIndent, centred(contact, ContactWidth)));
  lines.push_back(boxEdge(ContactIndent, "└", ContactWidth, "┘"));
  return lines;
}

void showTitleScreen(Console& console) {
  console.clearViewport();
  for (const std::string& line : titleScreenLines()) {
    console.printText(Destination::Screen, line, LineEnding::NewLine);
  }
  ContinuePause(console);
}

}  // namespace quorvel
