#include "console/line_editor.h"

#include "core/code_page.h"

namespace quorvel {

namespace {

constexpr std::size_t TabWidth = 8;

// One character at the insertion point in the current mode; false when it is
// refused (not a glyph of the screen, or the line is full).
bool typeCharacter(EditorState& state, char32_t character) {
  if (!isCodePage437Glyph(character)) return false;
  if (state.mode == EditMode::Overwrite && state.insertionPoint < state.line.size()) {
    state.line[state.insertionPoint++] = character;
    return true;
  }
  if (state.line.size() >= MaxLineLength) return false;
  state.line.insert(state.insertionPoint++, 1, character);
  return true;
}

std::size_t previousWordStart(const std::u32string& line, std::size_t point) {
  while (point > 0 && !isWordCharacter(line[point - 1])) --point;
  while (point > 0 && isWordCharacter(line[point - 1])) --point;
  return point;
}

// The start of the next word, or the end of the line when no word follows.
std::size_t nextWordStart(const std::u32string& line, std::size_t point) {
  while (point < line.size() && isWordCharacter(line[point])) ++point;
  while (point < line.size() && !isWordCharacter(line[point])) ++point;
  return point;
}

}  // namespace

bool isWordCharacter(char32_t character) {
  return (character >= U'A' && character <= U'Z') || (character >= U'a' && character <= U'z') ||
         (character >= U'0' && character <= U'9');
}

EditStep applyKey(EditorState state, const KeyEvent& key) {
  EditStep step{std::move(state)};
  EditorState& s = step.state;
  std::size_t& point = s.insertionPoint;
  // Moving the insertion point, cutting the line and Enter all end insert mode.
  const auto endInsertMode = [&s] { s.mode = EditMode::Overwrite; };

  switch (key.code) {
    case KeyCode::Character:
    case KeyCode::Control:
      if (key.character != FunctionKeyLineToggle) step.beep = !typeCharacter(s, key.character);
      break;
    case KeyCode::Backspace:
      if (point > 0) s.line.erase(--point, 1);
      break;
    case KeyCode::Delete:
      if (point < s.line.size()) s.line.erase(point, 1);
      break;
    case KeyCode::Left:
      endInsertMode();
      if (point > 0) --point;
      break;
    case KeyCode::Right:
      endInsertMode();
      if (point < s.line.size()) {
        ++point;
      } else {
        step.beep = !typeCharacter(s, U' ');
      }
      break;
    case KeyCode::Home:
      endInsertMode();
      point = 0;
      break;
    case KeyCode::End:
      endInsertMode();
      point = s.line.size();
      break;
    case KeyCode::CtrlLeft:
      endInsertMode();
      point = previousWordStart(s.line, point);
      break;
    case KeyCode::CtrlRight:
      endInsertMode();
      point = nextWordStart(s.line, point);
      break;
    case KeyCode::CtrlEnd:
      endInsertMode();
      s.line.erase(point);
      break;
    case KeyCode::Escape:
      endInsertMode();
      s.line.clear();
      point = 0;
      break;
    case KeyCode::Tab: {
      // Spaces typed in the current mode up to the next tab stop of the line.
      const std::size_t stop = (point / TabWidth + 1) * TabWidth;
      while (point < stop && !step.beep) step.beep = !typeCharacter(s, U' ');
      break;
    }
    case KeyCode::Insert:
      s.mode = s.mode == EditMode::Overwrite ? EditMode::Insert : EditMode::Overwrite;
      break;
    case KeyCode::Enter:
      endInsertMode();
      step.outcome = EditOutcome::Entered;
      break;
    case KeyCode::Break:
      step.outcome = EditOutcome::Broken;
      break;
    case KeyCode::Function:
      break;
    case KeyCode::Up:
    case KeyCode::Down:
    case KeyCode::Other:
      step.beep = true;
      break;
  }
  return step;
}

}  // namespace quorvel
