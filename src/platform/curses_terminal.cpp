#include "platform/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <unordered_map>

#include "core/program_end.h"
#include "core/utf8.h"

namespace quorvel {

// ===== Signals ===============================================================
// A signal handler can reach nothing but process-wide state, so this is the one
// place that has any: the first terminating signal, a self-pipe that wakes any
// wait, and what a crash needs to give the terminal back.

namespace {

constexpr std::array StopSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
#ifdef __SANITIZE_ADDRESS__
// The sanitizer reports the others itself, which is worth more there.
constexpr std::array CrashSignals{SIGABRT, SIGILL};
#else
constexpr std::array CrashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
#endif

volatile sig_atomic_t stopSignal = 0;  // the first terminating signal, 0 until one arrives
int stopPipe[2] = {-1, -1};            // written by the handler: wakes poll() at once
struct termios startupModes;           // the terminal's modes before ncurses took it
bool startupModesSaved = false;
char crashReset[256];  // sgr0, cnorm, Se, rmkx, rmcup: prepared while it is safe to
size_t crashResetLength = 0;

void recordStopSignal(int signalNumber) {
  const int savedErrno = errno;
  if (stopSignal == 0) stopSignal = signalNumber;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
  errno = savedErrno;
}

// The last resort: only async-signal-safe calls, then the default action
// (SA_RESETHAND has put it back) so the crash is still reported.
void restoreAfterCrash(int signalNumber) {
  if (startupModesSaved) tcsetattr(STDOUT_FILENO, TCSANOW, &startupModes);
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, crashReset, crashResetLength);
  raise(signalNumber);
}

void installSignalHandlers() {
  if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw TerminalUnavailable(std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  startupModesSaved = tcgetattr(STDOUT_FILENO, &startupModes) == 0;

  // No SA_RESTART: the blocked key read returns, and the program ends from there.
  struct sigaction stop {};
  stop.sa_handler = recordStopSignal;
  sigemptyset(&stop.sa_mask);
  for (int signalNumber : StopSignals) sigaction(signalNumber, &stop, nullptr);

  struct sigaction crash {};
  crash.sa_handler = restoreAfterCrash;
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&crash.sa_mask);
  for (int signalNumber : CrashSignals) sigaction(signalNumber, &crash, nullptr);
}

// A string capability of the terminal, or nullptr where it has none.
const char* capability(const char* name) {
  const char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

void prepareCrashReset() {
  std::string reset;
  for (const char* name : {"rmkx", "sgr0", "cnorm", "Se", "rmcup"}) {
    if (const char* value = capability(name)) reset += value;
  }
  crashResetLength = std::min(reset.size(), sizeof crashReset);
  std::memcpy(crashReset, reset.data(), crashResetLength);
}

// Writes a capability ncurses has no call for (the cursor shape) once its
// own output is flushed; none of these carries padding.
void emit(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// ===== Keys ==================================================================
// Every way a key reaches us maps to one KeyEvent through this one table.

enum class KeySource {
  Character,   // a byte wgetch() delivers as it is
  CursesCode,  // a key code ncurses decodes from the terminfo entry itself
  Capability,  // an extended terminfo key: its code differs between entries
  Sequence,    // bytes bound to a private code where the entry lacks them
};

struct KeyBinding {
  KeyCode key;
  KeySource source;
  int code;          // Character, CursesCode
  const char* text;  // Capability (its name), Sequence (its bytes)
};

constexpr KeyBinding character(KeyCode key, int c) { return {key, KeySource::Character, c, nullptr}; }
constexpr KeyBinding cursesCode(KeyCode key, int code) { return {key, KeySource::CursesCode, code, nullptr}; }
constexpr KeyBinding extended(KeyCode key, const char* name) { return {key, KeySource::Capability, 0, name}; }
constexpr KeyBinding sequence(KeyCode key, const char* bytes) { return {key, KeySource::Sequence, 0, bytes}; }

const KeyBinding KeyBindings[] = {
    character(KeyCode::Enter, '\r'),  // nonl(): Enter arrives as 13
    character(KeyCode::Enter, '\n'),  // Ctrl+J, and keypad Enter where no kent is set (linux)
    cursesCode(KeyCode::Enter, KEY_ENTER),
    sequence(KeyCode::Enter, "\033OM"),  // keypad Enter in application mode (tmux, screen lack kent)
    character(KeyCode::Backspace, 127),
    character(KeyCode::Backspace, 8),  // Ctrl+H, and terminals set to send ^H
    cursesCode(KeyCode::Backspace, KEY_BACKSPACE),
    character(KeyCode::Tab, '\t'),
    character(KeyCode::Break, 3),  // Ctrl+C: raw() makes it a character, not SIGINT
    character(KeyCode::Escape, 27),
    cursesCode(KeyCode::Delete, KEY_DC),
    sequence(KeyCode::Delete, "\033[3~"),
    cursesCode(KeyCode::Insert, KEY_IC),
    sequence(KeyCode::Insert, "\033[2~"),
    cursesCode(KeyCode::Home, KEY_HOME),
    sequence(KeyCode::Home, "\033[1~"),  // VT220 style: linux console, tmux, screen
    sequence(KeyCode::Home, "\033[H"),   // xterm, normal cursor mode
    sequence(KeyCode::Home, "\033OH"),   // xterm, application mode
    sequence(KeyCode::Home, "\033[7~"),  // rxvt
    cursesCode(KeyCode::End, KEY_END),
    sequence(KeyCode::End, "\033[4~"),
    sequence(KeyCode::End, "\033[F"),
    sequence(KeyCode::End, "\033OF"),
    sequence(KeyCode::End, "\033[8~"),  // rxvt
    cursesCode(KeyCode::Left, KEY_LEFT),
    sequence(KeyCode::Left, "\033[D"),  // normal cursor mode, where the entry lists application mode
    sequence(KeyCode::Left, "\033OD"),
    cursesCode(KeyCode::Right, KEY_RIGHT),
    sequence(KeyCode::Right, "\033[C"),
    sequence(KeyCode::Right, "\033OC"),
    cursesCode(KeyCode::Up, KEY_UP),
    sequence(KeyCode::Up, "\033[A"),
    sequence(KeyCode::Up, "\033OA"),
    cursesCode(KeyCode::Down, KEY_DOWN),
    sequence(KeyCode::Down, "\033[B"),
    sequence(KeyCode::Down, "\033OB"),
    extended(KeyCode::CtrlLeft, "kLFT5"),
    sequence(KeyCode::CtrlLeft, "\033[1;5D"),  // xterm's; TERM=screen has no kLFT5
    extended(KeyCode::CtrlRight, "kRIT5"),
    sequence(KeyCode::CtrlRight, "\033[1;5C"),
    extended(KeyCode::CtrlEnd, "kEND5"),
    sequence(KeyCode::CtrlEnd, "\033[1;5F"),
};

// Codes handed to define_key(): well above the ones ncurses gives the
// extended keys of a terminfo entry (from KEY_MAX upwards).
constexpr int FirstPrivateKeyCode = 0x7000;

// How long Esc waits for the rest of a key sequence, in milliseconds: the
// default of one second would make Esc feel broken.
constexpr int EscapeDelay = 25;

// A CSI sequence ends with a byte from '@' to '~'; an SS3 one after one byte.
bool endsSequence(int c) { return c >= 0x40 && c <= 0x7E; }
// No terminal sends a longer one; the bound keeps a flood of bytes finite.
constexpr int LongestSequence = 32;

// The rest of a key press has arrived with its first byte: what ncurses or
// the terminal already holds, without waiting. ERR when there is none.
int pendingInput() {
  wtimeout(stdscr, 0);
  return wgetch(stdscr);
}

// Bytes of a UTF-8 character, from its first byte (0 for one that cannot start one).
size_t utf8Length(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool isContinuationByte(int c) { return c >= 0x80 && c <= 0xBF; }

// ===== Drawing ===============================================================

constexpr int Rows = ScreenModel::Rows;
constexpr int Columns = ScreenModel::Columns;

constexpr const char* SizeNotice = "Please enlarge the terminal to 80 x 25.";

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

bool sameScreen(const ScreenModel& a, const ScreenModel& b) {
  if (a.cursorRow() != b.cursorRow() || a.cursorColumn() != b.cursorColumn()) return false;
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      if (a.cell(row, column) != b.cell(row, column)) return false;
    }
  }
  return true;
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
  std::unordered_map<int, KeyCode> characterKeys;
  std::unordered_map<int, KeyCode> cursesKeys;

  void bindKeys();
  KeyEvent decode(int input);
  KeyEvent afterEscape();
  KeyEvent utf8Character(int lead);
  KeyEvent localeCharacter(int byte);
  bool waitForInput();
  bool displayable(char32_t c) const;
  cchar_t glyphFor(char32_t c) const;
  void draw();
  void showSizeNotice();
  void showCursor(CursorStyle style);
};

// ----- keys ------------------------------------------------------------------

void CursesTerminal::State::bindKeys() {
  int nextPrivateCode = FirstPrivateKeyCode;
  for (const KeyBinding& binding : KeyBindings) {
    switch (binding.source) {
      case KeySource::Character:
        characterKeys.emplace(binding.code, binding.key);
        break;
      case KeySource::CursesCode:
        cursesKeys.emplace(binding.code, binding.key);
        break;
      case KeySource::Capability:
        if (const char* bytes = capability(binding.text)) {
          if (const int code = key_defined(bytes); code > 0) cursesKeys.emplace(code, binding.key);
        }
        break;
      case KeySource::Sequence: {
        const int code = key_defined(binding.text);
        if (code > 0) {
          cursesKeys.emplace(code, binding.key);  // already known: keep its first meaning
        } else if (code == 0 && define_key(binding.text, nextPrivateCode) == OK) {
          cursesKeys.emplace(nextPrivateCode++, binding.key);
        }
        break;
      }
    }
  }
}

// `input` is what wgetch() gave: a key code ncurses decoded, or one byte.
// Characters are put together here rather than by get_wch(), which takes an
// invalid byte as the start of a character and keeps reading keys into it.
KeyEvent CursesTerminal::State::decode(int input) {
  if (input >= KEY_MIN) {
    if (auto found = cursesKeys.find(input); found != cursesKeys.end()) return KeyEvent::key(found->second);
    if (input >= KEY_F0 && input <= KEY_F(63)) return KeyEvent::key(KeyCode::Function);
    return KeyEvent::key(KeyCode::Other);
  }
  if (auto found = characterKeys.find(input); found != characterKeys.end()) {
    return found->second == KeyCode::Escape ? afterEscape() : KeyEvent::key(found->second);
  }
  if (input < 0x20) return {KeyCode::Control, static_cast<char32_t>(input)};
  if (input < 0x80) return KeyEvent::of(static_cast<char32_t>(input));
  return utf8 ? utf8Character(input) : localeCharacter(input);
}

// ncurses gives a lone Esc once the escape delay has passed, and also an Esc
// that starts a sequence it does not know, with the rest still queued. What
// is queued at once belongs to the same key press: swallow it to its final
// byte, so an unknown key is one ignored key, never Esc followed by text.
KeyEvent CursesTerminal::State::afterEscape() {
  int next = pendingInput();
  if (next == ERR) return KeyEvent::key(KeyCode::Escape);
  if (next == '[' || next == 'O') {
    const bool controlSequence = next == '[';
    for (int length = 0; length < LongestSequence; ++length) {
      next = pendingInput();
      if (next == ERR || !controlSequence || endsSequence(next)) break;
    }
  }
  return KeyEvent::key(KeyCode::Other);  // also Alt+key: Esc and one more key at once
}

// A character of a UTF-8 terminal arrives in one piece. A broken one is one
// ignored key; a byte that cannot continue it starts the next key.
KeyEvent CursesTerminal::State::utf8Character(int lead) {
  const size_t length = utf8Length(lead);
  std::string bytes(1, static_cast<char>(lead));
  while (bytes.size() < length) {
    const int next = pendingInput();
    if (next == ERR) break;
    if (!isContinuationByte(next)) {
      ungetch(next);
      break;
    }
    bytes += static_cast<char>(next);
  }
  const std::u32string decoded = decodeUtf8(bytes);
  if (length == 0 || bytes.size() != length || decoded.size() != 1 || decoded[0] == U'\uFFFD') {
    return KeyEvent::key(KeyCode::Other);
  }
  if (decoded[0] < 0xA0) return {KeyCode::Control, decoded[0]};  // C1 control characters
  return KeyEvent::of(decoded[0]);
}

// In a locale of one byte per character the byte is the character; one the
// locale does not know (a UTF-8 terminal under LANG=C) is one ignored key,
// the bytes that came with it included.
KeyEvent CursesTerminal::State::localeCharacter(int byte) {
  const wint_t character = btowc(byte);
  if (character == WEOF) {
    for (int next = pendingInput(); next != ERR; next = pendingInput()) {
      if (next < 0x80 || next >= KEY_MIN) {
        ungetch(next);
        break;
      }
    }
    return KeyEvent::key(KeyCode::Other);
  }
  if (character < 0xA0) return {KeyCode::Control, static_cast<char32_t>(character)};
  return KeyEvent::of(static_cast<char32_t>(character));
}

// Blocks until the keyboard has something or a signal arrived. True when
// a read will not block: input that has hung up or failed counts, the read
// then sees it. False after a signal, which may be a resize (ncurses takes
// it with SA_RESTART, so a blocking read would sleep through it).
bool CursesTerminal::State::waitForInput() {
  std::array<pollfd, 2> waits{{{STDIN_FILENO, POLLIN, 0}, {stopPipe[0], POLLIN, 0}}};
  if (poll(waits.data(), waits.size(), -1) < 0) {
    if (errno == EINTR) return false;
    throw ProgramEnd(EndReason::InputClosed, "");
  }
  return waits[0].revents != 0;
}

// ----- drawing -----------------------------------------------------------------

bool CursesTerminal::State::displayable(char32_t c) const {
  if (c >= 0x20 && c < 0x7F) return true;
  return utf8 && wcwidth(static_cast<wchar_t>(c)) == 1;
}

cchar_t CursesTerminal::State::glyphFor(char32_t c) const {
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

void CursesTerminal::State::draw() {
  if (COLS < Columns || LINES < Rows) {
    showSizeNotice();
    return;
  }
  if (sizeNoticeShown) {
    werase(stdscr);
    sizeNoticeShown = false;
  }
  if (shownCursor == CursorStyle::Hidden) showCursor(CursorStyle::Hidden);
  std::array<cchar_t, Columns> cells;
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) cells[column - 1] = glyphFor(shown.cell(row, column));
    mvwadd_wchnstr(stdscr, row - 1, 0, cells.data(), Columns);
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
    emit(tiparm(setCursorShape, style == CursorStyle::Underline ? 4 : 2));
  } else {
    curs_set(style == CursorStyle::Underline ? 1 : 2);
  }
}

// ===== The terminal ==========================================================

CursesTerminal::CursesTerminal() : state_(std::make_unique<State>()) {
  State& s = *state_;
  std::setlocale(LC_ALL, "");
  s.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // Before newterm(): ncurses installs its own SIGINT and SIGTERM handlers,
  // which exit on the spot, only where it finds the default action.
  installSignalHandlers();

  // Not initscr(): it exits by itself when TERM is unknown.
  s.screen = newterm(nullptr, stdout, stdin);
  if (s.screen == nullptr) {
    const char* term = std::getenv("TERM");
    throw TerminalUnavailable(std::string("cannot use the terminal type \"") + (term ? term : "") +
                              "\"; set TERM to the name of your terminal");
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  set_escdelay(EscapeDelay);
  if (has_colors()) {
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLACK);  // white without bold: light grey
    s.colourPair = 1;
  }
  const cchar_t blank = s.glyphFor(U' ');
  wbkgrndset(stdscr, &blank);
  werase(stdscr);

  s.setCursorShape = capability("Ss");
  s.resetCursorShape = capability("Se");
  prepareCrashReset();
  s.bindKeys();
}

CursesTerminal::~CursesTerminal() {
  restore();
  delscreen(state_->screen);
}

void CursesTerminal::present(const ScreenModel& screen, CursorStyle cursor) {
  State& s = *state_;
  if (s.restored) return;
  if (s.anythingShown && cursor == s.shownCursor && sameScreen(screen, s.shown)) return;
  s.shown = screen;
  s.shownCursor = cursor;
  s.anythingShown = true;
  s.draw();
}

KeyEvent CursesTerminal::readKey() {
  State& s = *state_;
  for (;;) {
    endIfSignalled();
    // Whatever ncurses already holds or the terminal has sent comes first;
    // only then block, watching the keyboard and the signals together.
    int input = pendingInput();
    if (input == ERR) {
      if (!s.waitForInput()) continue;
      wtimeout(stdscr, -1);
      errno = 0;
      input = wgetch(stdscr);
      if (input == ERR) {
        if (errno == EINTR) continue;
        // End of file, a hang-up (EIO) or no terminal at all: the keyboard
        // is gone for good, so retrying would only spin.
        throw ProgramEnd(EndReason::InputClosed, "");
      }
    }
    if (input == KEY_RESIZE) {
      werase(stdscr);
      s.draw();
      continue;
    }
    return s.decode(input);
  }
}

void CursesTerminal::bell() {
  if (!state_->restored) beep();
}

int CursesTerminal::signalDescriptor() const { return stopPipe[0]; }

void CursesTerminal::endIfSignalled() const {
  if (stopSignal != 0) throw ProgramEnd(EndReason::Signal, "", stopSignal);
}

void CursesTerminal::restore() {
  State& s = *state_;
  if (s.restored) return;
  s.restored = true;
  if (!isendwin()) {
    if (s.resetCursorShape != nullptr) emit(s.resetCursorShape);
    curs_set(1);
    endwin();
  }
  std::fflush(stdout);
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
