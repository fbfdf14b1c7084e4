#include "platform/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/program_end.h"
#include "core/utf8.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"
#include "platform/terminfo.h"

namespace quorvel {

namespace {

// What gives the terminal back after a crash: keypad, attributes, cursor
// and its shape, the normal screen.
std::vector<std::string> crashReset() {
  std::vector<std::string> reset;
  for (const char* name : {"rmkx", "sgr0", "cnorm", "Se", "rmcup"}) {
    if (const char* value = terminfoString(name)) reset.emplace_back(value);
  }
  return reset;
}

// Writes a capability ncurses has no call for (the cursor shape) once its
// own output is flushed; none of these carries padding.
void emit(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// How long Esc waits for the rest of a key sequence, in milliseconds: the
// default of one second would make Esc feel broken.
constexpr int EscapeDelay = 25;

// What the locale's bytes stand for, for the key decoder.
LocaleCharacters localeCharacters(bool utf8) {
  LocaleCharacters characters;
  characters.utf8 = utf8;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const wint_t character = btowc(byte);
    characters.upperHalf[byte - 0x80] =
        character == WEOF ? LocaleCharacters::NotACharacter : static_cast<char32_t>(character);
  }
  return characters;
}

// ===== Drawing ===============================================================

constexpr int Rows = ScreenModel::Rows;
constexpr int Columns = ScreenModel::Columns;

constexpr const char* SizeNotice = "Please enlarge the terminal to 80 x 25.";

// The notice's second line: the size the terminal has now. 60, 20 ->
// "It is 60 x 20 now."
std::string currentSizeLine(int columns, int rows) {
  return "It is " + std::to_string(columns) + " x " + std::to_string(rows) + " now.";
}

bool tooSmall() { return COLS < Columns || LINES < Rows; }

// The six box-drawing characters the program's texts use: the line set of
// the terminal (Unicode in a UTF-8 locale, the ACS set otherwise), and plain
// ASCII for the last screen left on the normal screen in a non-UTF-8 locale.
struct BoxCharacter {
  char32_t character;
  const cchar_t* (*glyph)();
  char ascii;
};

const BoxCharacter BoxCharacters[] = {
    {U'┌', [] { return static_cast<const cchar_t*>(WACS_ULCORNER); }, '+'},
    {U'┐', [] { return static_cast<const cchar_t*>(WACS_URCORNER); }, '+'},
    {U'└', [] { return static_cast<const cchar_t*>(WACS_LLCORNER); }, '+'},
    {U'┘', [] { return static_cast<const cchar_t*>(WACS_LRCORNER); }, '+'},
    {U'─', [] { return static_cast<const cchar_t*>(WACS_HLINE); }, '-'},
    {U'│', [] { return static_cast<const cchar_t*>(WACS_VLINE); }, '|'},
};

const BoxCharacter* findBox(char32_t c) {
  for (const BoxCharacter& box : BoxCharacters) {
    if (box.character == c) return &box;
  }
  return nullptr;
}

}  // namespace

struct CursesTerminal::State {
  SCREEN* screen = nullptr;
  bool utf8 = false;       // the locale's character set is UTF-8
  bool restored = false;   // restore() has run
  short colourPair = 0;    // light grey on black, where the terminal has colours
  const char* setCursorShape = nullptr;    // Ss (DECSCUSR), where the terminal has it
  const char* resetCursorShape = nullptr;  // Se
  CursorStyle cursorShown = CursorStyle::Hidden;  // what the terminal shows now
  bool sizeNoticeShown = false;
  ScreenModel shown;                       // the model as last presented
  CursorStyle shownCursor = CursorStyle::Hidden;
  bool anythingShown = false;
  // The cell of each printable ASCII character, made once: the rows of a
  // table are almost all of them, and setcchar() for every cell written was
  // a large share of drawing a long table.
  std::array<cchar_t, 0x7F> asciiGlyphs{};
  const char* keypadOn = nullptr;   // smkx: the keys send what the entry lists
  const char* keypadOff = nullptr;  // rmkx
  std::optional<KeyDecoder> decoder;

  unsigned char nextByte();
  std::optional<unsigned char> byteWithin(int delay);
  bool waitForInput();
  void leaveScreen();
  void suspend(int signalNumber);
  void redrawResized();
  bool displayable(char32_t c) const;
  void prepareAsciiGlyphs();
  cchar_t glyphFor(char32_t c) const;
  cchar_t makeGlyph(char32_t c) const;
  void draw(const std::vector<CellRun>& runs);
  void showSizeNotice();
  void showCursor(CursorStyle style);
};

// ----- keys ------------------------------------------------------------------
// ncurses hands over the bytes as they come (no keypad decoding) and reports
// a resize; the key decoder makes key presses of the bytes.

// The next byte, however long it takes. A resize is handled here.
unsigned char CursesTerminal::State::nextByte() {
  for (;;) {
    endIfStopSignalled();
    if (const int suspendSignal = takeSuspendSignal(); suspendSignal != 0) suspend(suspendSignal);
    // Whatever ncurses already holds or the terminal has sent comes first;
    // only then block, watching the keyboard and the signals together.
    if (const std::optional<unsigned char> arrived = byteWithin(0)) return *arrived;
    if (!waitForInput()) continue;
    wtimeout(stdscr, -1);
    errno = 0;
    const int input = wgetch(stdscr);
    if (input == ERR) {
      if (errno == EINTR) continue;
      // End of file, a hang-up (EIO) or no terminal at all: the keyboard
      // is gone for good, so retrying would only spin.
      throw ProgramEnd(EndReason::InputClosed, "");
    }
    if (input == KEY_RESIZE) {
      redrawResized();
      continue;
    }
    return static_cast<unsigned char>(input);
  }
}

// The next byte if it comes within `delay` milliseconds (0: only one that
// has arrived already). A resize is handled here.
std::optional<unsigned char> CursesTerminal::State::byteWithin(int delay) {
  for (;;) {
    wtimeout(stdscr, delay);
    const int input = wgetch(stdscr);
    if (input == ERR) return std::nullopt;
    if (input != KEY_RESIZE) return static_cast<unsigned char>(input);
    redrawResized();
  }
}

// Blocks until the keyboard has something or a signal arrived. True when
// a read will not block: input that has hung up or failed counts, the read
// then sees it. False after a signal, which may be a resize (ncurses takes
// it with SA_RESTART, so a blocking read would sleep through it).
bool CursesTerminal::State::waitForInput() {
  const int stop = stopSignalDescriptor();
  const int suspendAsked = suspendSignalDescriptor();
#ifdef __APPLE__
  // macOS's poll() does not take a terminal; select() does.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  FD_SET(stop, &readable);
  FD_SET(suspendAsked, &readable);
  const bool waited =
      select(std::max({STDIN_FILENO, stop, suspendAsked}) + 1, &readable, nullptr, nullptr, nullptr) >= 0;
  const bool keyboardReady = waited && FD_ISSET(STDIN_FILENO, &readable);
#else
  std::array<pollfd, 3> waits{{{STDIN_FILENO, POLLIN, 0}, {stop, POLLIN, 0}, {suspendAsked, POLLIN, 0}}};
  const bool waited = poll(waits.data(), waits.size(), -1) >= 0;
  const bool keyboardReady = waited && waits[0].revents != 0;
#endif
  if (!waited) {
    if (errno == EINTR) return false;
    throw ProgramEnd(EndReason::InputClosed, "");
  }
  return keyboardReady;
}

// Gives the terminal back for a while (Ctrl+Z in a shell, kill -TSTP): as
// at the end, then stopped; once continued, the screen is drawn again whole.
void CursesTerminal::State::suspend(int signalNumber) {
  leaveScreen();
  std::fflush(stdout);
  stopAsSignalled(signalNumber);
  // Stops asked for while stopping (SIGTTOU from giving the terminal back
  // in the background) are the same stop.
  takeSuspendSignal();
  if (keypadOn != nullptr) emit(keypadOn);
  curs_set(0);
  cursorShown = CursorStyle::Hidden;
  clearok(curscr, TRUE);
  draw(ScreenModel::wholeRows());
}

// Puts the cursor shape, the keypad mode and the cursor back and leaves
// ncurses' mode: the terminal as the shell expects it.
void CursesTerminal::State::leaveScreen() {
  if (isendwin()) return;
  if (resetCursorShape != nullptr) emit(resetCursorShape);
  if (keypadOff != nullptr) emit(keypadOff);
  curs_set(1);
  endwin();
}

// ----- drawing -----------------------------------------------------------------

// A resize never reaches the program: the model is drawn again at the new size.
void CursesTerminal::State::redrawResized() {
  werase(stdscr);
  draw(ScreenModel::wholeRows());
}

// In a locale of one byte per character, what has a byte of its own there
// (é in ISO 8859-1, not in the C locale).
bool CursesTerminal::State::displayable(char32_t c) const {
  if (c >= 0x20 && c < 0x7F) return true;
  const auto wide = static_cast<wchar_t>(c);
  if (utf8) return wcwidth(wide) == 1;
  return iswprint(static_cast<wint_t>(wide)) && wctob(static_cast<wint_t>(wide)) != EOF;
}

void CursesTerminal::State::prepareAsciiGlyphs() {
  for (char32_t c = 0x20; c < 0x7F; ++c) asciiGlyphs[c] = makeGlyph(c);
}

cchar_t CursesTerminal::State::glyphFor(char32_t c) const {
  if (c >= 0x20 && c < 0x7F) return asciiGlyphs[c];
  return makeGlyph(c);
}

cchar_t CursesTerminal::State::makeGlyph(char32_t c) const {
  cchar_t glyph{};
  if (const BoxCharacter* box = findBox(c)) {
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t attributes = 0;
    short pair = 0;
    getcchar(box->glyph(), text, &attributes, &pair, nullptr);
    setcchar(&glyph, text, attributes, colourPair, nullptr);
    return glyph;
  }
  // The program's texts hold no control character; anything the terminal
  // cannot show in one cell is shown as "?", never sent as it is.
  const wchar_t text[2] = {displayable(c) ? static_cast<wchar_t>(c) : L'?', L'\0'};
  setcchar(&glyph, text, A_NORMAL, colourPair, nullptr);
  return glyph;
}

// Writes the runs of cells of the model into ncurses' screen and refreshes:
// ncurses sends only what differs from the terminal, and cells left alone
// here cost it nothing to compare. After a resize, a suspend or the size
// notice the terminal shows none of the model, so every row is written.
void CursesTerminal::State::draw(const std::vector<CellRun>& runs) {
  if (tooSmall()) {
    showSizeNotice();
    return;
  }
  if (sizeNoticeShown) {
    werase(stdscr);
    sizeNoticeShown = false;
    draw(ScreenModel::wholeRows());
    return;
  }
  if (shownCursor == CursorStyle::Hidden) showCursor(CursorStyle::Hidden);
  std::array<cchar_t, Columns> cells;
  for (const CellRun& run : runs) {
    for (int column = run.first; column <= run.last; ++column) {
      cells[column - run.first] = glyphFor(shown.cell(run.row, column));
    }
    mvwadd_wchnstr(stdscr, run.row - 1, run.first - 1, cells.data(), run.last - run.first + 1);
  }
  // The line-full cursor (column 81) stands on the last column.
  wmove(stdscr, shown.cursorRow() - 1, std::min(shown.cursorColumn(), Columns) - 1);
  wrefresh(stdscr);
  if (shownCursor != CursorStyle::Hidden) showCursor(shownCursor);
}

void CursesTerminal::State::showSizeNotice() {
  showCursor(CursorStyle::Hidden);
  werase(stdscr);
  mvwaddnstr(stdscr, 0, 0, SizeNotice, COLS);
  if (LINES > 1) mvwaddnstr(stdscr, 1, 0, currentSizeLine(COLS, LINES).c_str(), COLS);
  wrefresh(stdscr);
  sizeNoticeShown = true;
}

void CursesTerminal::State::showCursor(CursorStyle style) {
  if (style == cursorShown) return;
  cursorShown = style;
  if (style == CursorStyle::Hidden) {
    curs_set(0);
  } else if (setCursorShape != nullptr) {
    curs_set(1);
    // A malformed capability in the user's terminfo gives nothing to send.
    if (const char* shape = tiparm(setCursorShape, style == CursorStyle::Underline ? 4 : 2)) emit(shape);
  } else {
    curs_set(style == CursorStyle::Underline ? 1 : 2);
  }
}

// ===== The terminal ==========================================================

CursesTerminal::CursesTerminal() : state_(std::make_unique<State>()) {
  State& s = *state_;
  std::setlocale(LC_ALL, "");
  s.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char* term = std::getenv("TERM");
  const std::string termName = quoted(term ? term : "");
  // Without both, the screens cannot be laid out (TERM=dumb would squash
  // them onto one line while the keys still act unseen). Asked before
  // newterm(), which may already write to the terminal and change its modes.
  if (const std::string lacking = missingScreenCapabilitiesOfTerm(); !lacking.empty()) {
    throw TerminalUnavailable("the terminal type " + termName + " " + lacking +
                              "; set TERM to the name of your terminal");
  }
  // Not initscr(): it exits by itself when TERM is unknown.
  s.screen = newterm(nullptr, stdout, stdin);
  if (s.screen == nullptr) {
    throw TerminalUnavailable("cannot use the terminal type " + termName + "; set TERM to the name of your terminal");
  }
  raw();
  noecho();
  nonl();
  // ncurses' own key decoding stays off: the decoder does it from the
  // bytes, with the entry's keys and the usual ones it lacks.
  keypad(stdscr, FALSE);
  curs_set(0);
  set_escdelay(EscapeDelay);
  if (has_colors()) {
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLACK);  // white without bold: light grey
    s.colourPair = 1;
  }
  s.prepareAsciiGlyphs();
  const cchar_t blank = s.glyphFor(U' ');
  wbkgrndset(stdscr, &blank);
  werase(stdscr);
  // Until its screen has once been suspended and resumed, ncurses 6 writes
  // to the terminal after every cursor move (for programs that use only its
  // low-level calls), some forty writes for the title screen. One suspend
  // and resume now, before anything is drawn, lets each frame go out whole.
  endwin();
  doupdate();

  s.setCursorShape = terminfoString("Ss");
  s.resetCursorShape = terminfoString("Se");
  prepareCrashReset(crashReset());
  s.decoder.emplace(terminalKeySequences(terminfoKeys()), localeCharacters(s.utf8));
  s.keypadOn = terminfoString("smkx");
  s.keypadOff = terminfoString("rmkx");
  if (s.keypadOn != nullptr) emit(s.keypadOn);
}

CursesTerminal::~CursesTerminal() {
  restore();
  delscreen(state_->screen);
}

void CursesTerminal::present(const ScreenModel& screen, CursorStyle cursor) {
  State& s = *state_;
  if (s.restored) return;
  const std::vector<CellRun> changed = s.anythingShown ? screen.changedRunsFrom(s.shown) : ScreenModel::wholeRows();
  const bool cursorMoved = screen.cursorRow() != s.shown.cursorRow() ||
                           screen.cursorColumn() != s.shown.cursorColumn() || cursor != s.shownCursor;
  if (s.anythingShown && changed.empty() && !cursorMoved) return;
  s.shown = screen;
  s.shownCursor = cursor;
  s.anythingShown = true;
  s.draw(changed);
}

KeyEvent CursesTerminal::readKey() {
  // The terminal's bytes, as the key decoder reads them.
  struct Input : KeyInput {
    State& state;
    explicit Input(State& s) : state(s) {}
    unsigned char nextByte() override { return state.nextByte(); }
    std::optional<unsigned char> followingByte() override { return state.byteWithin(EscapeDelay); }
    std::optional<unsigned char> arrivedByte() override { return state.byteWithin(0); }
  } input(*state_);
  for (;;) {
    const KeyEvent key = state_->decoder->decode(input);
    // A key must not act on a screen the user cannot see: while the notice
    // stands, each is refused with the bell. Ctrl+C still acts, so the way
    // out is the same as on a screen in view.
    if (!tooSmall() || key.code == KeyCode::Break) return key;
    beep();
  }
}

void CursesTerminal::bell() {
  if (!state_->restored) beep();
}

void CursesTerminal::restore() {
  State& s = *state_;
  if (s.restored) return;
  s.restored = true;
  s.leaveScreen();
  std::fflush(stdout);
  // Keys typed or pasted ahead that the program never read would be read
  // by the shell next, as a command line.
  tcflush(STDIN_FILENO, TCIFLUSH);
}

std::string CursesTerminal::plainText(const ScreenModel& screen) const {
  const State& s = *state_;
  std::string text;
  for (int row = 1; row <= Rows; ++row) {
    std::string line;
    for (int column = 1; column <= Columns; ++column) {
      const char32_t c = screen.cell(row, column);
      const BoxCharacter* box = findBox(c);
      if (box != nullptr && !s.utf8) {
        line += box->ascii;
      } else if (!s.utf8 && s.displayable(c)) {
        line += static_cast<char>(wctob(static_cast<wint_t>(c)));  // the locale's own byte
      } else if (box != nullptr || s.displayable(c)) {
        appendUtf8(line, c);
      } else {
        line += '?';
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  // Blank rows below the last text are left out, so the shell's prompt comes
  // right under the message instead of pushing the top rows out of view.
  while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') {
    text.pop_back();
  }
  return text;
}

}  // namespace quorvel
