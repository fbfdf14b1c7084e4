/*
 * Puts questions and notices on the screen and waits for an answer, either one key through readKey
 * or a whole line through lineEntry. The pause is the shared piece: ContinuePause, ErrorNotice and
 * the refusal of a printout all end their wait in waitForEnter, but only ContinuePause clears the
 * viewport afterwards. PrintoutQuestion leaves its answer in the session's printoutFlag, which
 * Session::printing tests.
 */
#include "forms/prompts.h"

#include <string>
#include <vector>

#include "console/line_entry.h"

namespace quorvel {

namespace {

constexpr const char* PrintoutQuestionText = "    Do you want a printout, check that the printer is turned on";
constexpr const char* PrintoutAnswersText = "                         (Yes or <ENTER>)";  // 25 spaces in
constexpr const char* NoticeIndent = "    ";
constexpr const char* WithoutPrintoutText = "This goes on without a printout.";
// The "? " seen after this text comes from lineEntry, so it is left out here.
constexpr const char* PausePrompt = "Press <ENTER> to Continue ";
constexpr const char* EntryErrorText = "Error, there must be numbers entered in 1, 2, and 3";
constexpr const char* AnotherCalculationText = " Do you wish to do another calculation (Yes or <ENTER>)";

constexpr int16_t PromptRow = BottomRow;
constexpr int16_t PauseColumn = 25;
constexpr int16_t ErrorNoticeRow = 20;
constexpr int16_t ErrorNoticeColumn = 14;
constexpr int16_t AnotherCalculationColumn = 13;

// The pause's prompt on row 25 and a line of text thrown away; the entry's
// new line from row 25 scrolls the viewport up by one row.
void waitForEnter(Console& console) {
  console.placeCursor(PromptRow, PauseColumn);
  lineEntry(console, PausePrompt, EntryKind::Text);
}

// Under the printout question, why there will be none and the way out; held
// by the pause, since the feature clears the screen next.
void showNowhereToPrint(Console& console, const std::vector<std::string>& notice) {
  console.printLine(Destination::Screen, "");
  for (const std::string& line : notice) console.printLine(Destination::Screen, NoticeIndent + line);
  console.printLine(Destination::Screen, std::string(NoticeIndent) + WithoutPrintoutText);
  waitForEnter(console);
}

}  // namespace

void PrintoutQuestion(Session& session) {
  Console& console = session.console;
  console.clearViewport();
  console.printLine(Destination::Screen, PrintoutQuestionText);
  console.printLine(Destination::Screen, "");
  console.printLine(Destination::Screen, PrintoutAnswersText);
  // Reset before the key is read, so both early returns below leave it at 0 and an earlier yes
  // does not carry over to this question.
  session.printoutFlag = 0.0f;
  if (upperCase(readKey(console)) != U'Y') return;
  if (const std::vector<std::string> notice = console.nowhereToPrint(); !notice.empty()) {
    showNowhereToPrint(console, notice);
    return;
  }
  session.printoutFlag = 1.0f;
}

void ContinuePause(Console& console) {
  waitForEnter(console);
  console.clearViewport();
}

void ErrorNotice(Console& console, std::string_view text) {
  console.placeCursor(ErrorNoticeRow, ErrorNoticeColumn);
  console.printLine(Destination::Screen, text);
  waitForEnter(console);
}

void EntryErrorNotice(Console& console) { ErrorNotice(console, EntryErrorText); }

bool entriesPresent(Console& console, std::initializer_list<double> entries) {
  for (double entry : entries) {
    // The first zero ends the check, so the notice appears once however many entries are zero.
    // Negative entries pass, and an empty list gives true.
    if (entry == 0) {
      EntryErrorNotice(console);
      return false;
    }
  }
  return true;
}

KeyText AnotherCalculationPrompt(Console& console) {
  console.placeCursor(PromptRow, AnotherCalculationColumn);
  // Stay holds the cursor on row 25, where a new line would scroll the form up by one row.
  console.printText(Destination::Screen, AnotherCalculationText, LineEnding::Stay);
  return upperCase(readKey(console));
}

}  // namespace quorvel
