#pragma once
// The shared prompts as they stand on the screen, for the tests of every
// feature that shows them (trailing blanks trimmed, as screens compare).

#include <string>

namespace quorvel::testing {

// Row 25 while ContinuePause waits.
inline const std::string PauseRow = std::string(24, ' ') + "Press <ENTER> to Continue ?";
// Rows 1 and 3 of the PrintoutQuestion.
inline const std::string PrintoutQuestionRow = "    Do you want a printout, check that the printer is turned on";
inline const std::string PrintoutAnswerRow = std::string(25, ' ') + "(Yes or <ENTER>)";
// Row 25 while AnotherCalculationPrompt waits.
inline const std::string AnotherCalculationRow =
    std::string(12, ' ') + " Do you wish to do another calculation (Yes or <ENTER>)";

}  // namespace quorvel::testing
