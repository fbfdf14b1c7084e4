// quorvel_key_events
//
// Writes a line with the number and the name of each key event the terminal
// delivers, with the code for Character and Control: "1 Enter",
// "2 Character U+00E9", "3 Control U+0001"; the screen scrolls. "q" ends
// the program.

#include <cstdio>
#include <string>

#include "core/program_end.h"
#include "platform/terminal_run.h"

namespace {

const char* keyName(quorvel::KeyCode code) {
  using quorvel::KeyCode;
  // Without a default label, a compiler that warns about unhandled enumerators can point at this
  // switch when KeyCode grows. A value with no case leaves the switch and is shown as "?".
  switch (code) {
    case KeyCode::Character: return "Character";
    case KeyCode::Enter: return "Enter";
    case KeyCode::Backspace: return "Backspace";
    case KeyCode::Delete: return "Delete";
    case KeyCode::Insert: return "Insert";
    case KeyCode::Home: return "Home";
    case KeyCode::End: return "End";
    case KeyCode::Left: return "Left";
    case KeyCode::Right: return "Right";
    case KeyCode::Up: return "Up";
    case KeyCode::Down: return "Down";
    case KeyCode::CtrlLeft: return "CtrlLeft";
    case KeyCode::CtrlRight: return "CtrlRight";
    case KeyCode::CtrlEnd: return "CtrlEnd";
    case KeyCode::Escape: return "Escape";
    case KeyCode::Tab: return "Tab";
    case KeyCode::Break: return "Break";
    case KeyCode::Function: return "Function";
    case KeyCode::Control: return "Control";
    case KeyCode::Other: return "Other";
  }
  return "?";
}

std::string describe(const quorvel::KeyEvent& event) {
  std::string text = keyName(event.code);
  if (event.code == quorvel::KeyCode::Character || event.code == quorvel::KeyCode::Control) {
    // Room for " U+", the eight hexadecimal digits a 32-bit value can need and the final null: 12
    // of the 16 bytes. %04X pads short codes only, so U+E9 becomes U+00E9 and U+1F600 keeps its
    // five digits.
    char code[16];
    std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(event.character));
    text += code;
  }
  return text;
}

}  // namespace

int main() {
  return quorvel::runOnTerminal([](quorvel::Console& console) {
    console.clearViewport();
    console.printText(quorvel::Destination::Screen, "0 keys", quorvel::LineEnding::NewLine);
    // The loop has no condition: the ProgramEnd thrown below is its way out, through the lambda
    // into runOnTerminal.
    for (int count = 1;; ++count) {
      const quorvel::KeyEvent event = console.readKeyEvent();
      // Tested before the line is printed, so the "q" that ends the program is neither numbered
      // nor listed.
      if (event == quorvel::KeyEvent::of(U'q')) throw quorvel::ProgramEnd(quorvel::EndReason::Exit, "");
      console.printText(quorvel::Destination::Screen, std::to_string(count) + " " + describe(event),
                        quorvel::LineEnding::NewLine);
    }
  });
}
