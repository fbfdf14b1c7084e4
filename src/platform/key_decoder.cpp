#include "platform/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "core/utf8.h"

namespace quorvel {

namespace {

// The keys of a terminfo entry that the program uses, by capability name.
struct NamedKey {
  const char* capability;
  KeyCode key;
};

constexpr NamedKey NamedKeys[] = {
    {"kent", KeyCode::Enter},       {"kbs", KeyCode::Backspace},    {"kdch1", KeyCode::Delete},
    {"kich1", KeyCode::Insert},     {"khome", KeyCode::Home},       {"kend", KeyCode::End},
    {"kcub1", KeyCode::Left},       {"kcuf1", KeyCode::Right},      {"kcuu1", KeyCode::Up},
    {"kcud1", KeyCode::Down},       {"kLFT5", KeyCode::CtrlLeft},   {"kRIT5", KeyCode::CtrlRight},
    {"kEND5", KeyCode::CtrlEnd},
};

// The sequences of the keys the program uses that an entry may lack: the
// other cursor mode of the arrows, the Home and End of other terminals, the
// keypad Enter in application mode, xterm's Ctrl+arrows and Ctrl+End.
const KeySequence FallbackSequences[] = {
    {"\033OM", KeyCode::Enter},       // tmux and screen have no kent
    {"\033[3~", KeyCode::Delete},     {"\033[2~", KeyCode::Insert},
    {"\033[1~", KeyCode::Home},       // VT220 style: linux console, tmux, screen
    {"\033[H", KeyCode::Home},        // xterm, normal cursor mode
    {"\033OH", KeyCode::Home},        // xterm, application mode
    {"\033[7~", KeyCode::Home},       // rxvt
    {"\033[4~", KeyCode::End},        {"\033[F", KeyCode::End},
    {"\033OF", KeyCode::End},         {"\033[8~", KeyCode::End},  // rxvt
    {"\033[D", KeyCode::Left},        {"\033OD", KeyCode::Left},
    {"\033[C", KeyCode::Right},       {"\033OC", KeyCode::Right},
    {"\033[A", KeyCode::Up},          {"\033OA", KeyCode::Up},
    {"\033[B", KeyCode::Down},        {"\033OB", KeyCode::Down},
    {"\033[1;5D", KeyCode::CtrlLeft},  // TERM=screen has no kLFT5
    {"\033[1;5C", KeyCode::CtrlRight}, {"\033[1;5F", KeyCode::CtrlEnd},
};

// Single bytes that are keys, not characters.
constexpr std::pair<unsigned char, KeyCode> CharacterKeys[] = {
    {'\r', KeyCode::Enter},      // raw input: Enter arrives as 13
    {'\n', KeyCode::Enter},      // Ctrl+J, and keypad Enter where no kent is set (linux)
    {127, KeyCode::Backspace},
    {8, KeyCode::Backspace},     // Ctrl+H, and terminals set to send ^H
    {'\t', KeyCode::Tab},
    {3, KeyCode::Break},         // Ctrl+C: raw input makes it a character, not SIGINT
};

constexpr unsigned char Escape = 27;
constexpr unsigned char Bell = 7;

// A control sequence (Esc "[") is parameter and intermediate bytes, as many
// as the terminal likes, then one final byte; nothing else belongs to one.
bool continuesSequence(unsigned char c) { return c >= 0x20 && c <= 0x3F; }
bool endsSequence(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// The bytes that open a control string after an Esc: OSC "]", DCS "P",
// SOS "X", PM "^" and APC "_". Its body runs to BEL or ST (Esc "\").
bool opensString(unsigned char c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }
// What terminals answer fits well within (a clipboard's contents included);
// past it a string whose terminator was lost stops swallowing the keys.
constexpr int LongestString = 65536;

// An X10 mouse report: Esc "[M" and three bytes from the space up, the
// button and the position, which must never be taken as typed.
constexpr std::string_view MouseReport = "\033[M";
constexpr int MouseReportBytes = 3;

// A bound sequence that stops among its parameters ("\033[<", xterm's
// mouse prefix) is only the start of a longer one when more of it follows.
// One that ends in an intermediate byte is a whole key (rxvt's "\033[3$").
bool unfinishedSequence(const std::string& bytes) {
  return bytes.starts_with("\033[") &&
         std::all_of(bytes.begin() + 2, bytes.end(), [](char c) { return c >= 0x30 && c <= 0x3F; });
}

KeyCode meaningOf(const std::string& capability) {
  for (const NamedKey& named : NamedKeys) {
    if (capability == named.capability) return named.key;
  }
  const bool functionKey = capability.size() >= 3 && capability.size() <= 4 && capability.starts_with("kf") &&
                           std::all_of(capability.begin() + 2, capability.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                           std::stoi(capability.substr(2)) <= 63;
  return functionKey ? KeyCode::Function : KeyCode::Other;
}

bool ofUse(KeyCode key) { return key != KeyCode::Other && key != KeyCode::Function; }

bool isContinuationByte(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// A character from the locale: C1 control characters are controls.
KeyEvent characterEvent(char32_t c) {
  if (c < 0xA0) return {KeyCode::Control, c};
  return KeyEvent::of(c);
}

}  // namespace

std::vector<KeySequence> terminalKeySequences(const std::vector<EntryKey>& entryKeys) {
  std::vector<KeySequence> sequences;
  auto bind = [&sequences](const std::string& bytes, KeyCode key) {
    if (bytes.empty()) return;
    auto bound = std::find_if(sequences.begin(), sequences.end(), [&](const KeySequence& s) { return s.bytes == bytes; });
    if (bound == sequences.end()) {
      sequences.push_back({bytes, key});
    } else if (!ofUse(bound->key)) {
      bound->key = key;  // a key of use wins over one of none; the first of use stays
    }
  };
  for (const auto& [capability, bytes] : entryKeys) bind(bytes, meaningOf(capability));
  for (const KeySequence& fallback : FallbackSequences) bind(fallback.bytes, fallback.key);
  return sequences;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences, LocaleCharacters characters)
    : sequences_(std::move(sequences)), characters_(characters) {
  std::erase_if(sequences_, [](const KeySequence& s) { return s.bytes.empty(); });
  std::stable_sort(sequences_.begin(), sequences_.end(),
                   [](const KeySequence& a, const KeySequence& b) { return a.bytes < b.bytes; });
}

unsigned char KeyDecoder::next(KeyInput& input) {
  if (const std::optional<unsigned char> byte = kept()) return *byte;
  return input.nextByte();
}

std::optional<unsigned char> KeyDecoder::kept() {
  if (keptBytes_.empty()) return std::nullopt;
  const unsigned char byte = keptBytes_.front();
  keptBytes_.pop_front();
  return byte;
}

std::optional<unsigned char> KeyDecoder::following(KeyInput& input) {
  if (const std::optional<unsigned char> byte = kept()) return byte;
  return input.followingByte();
}

std::optional<unsigned char> KeyDecoder::arrived(KeyInput& input) {
  if (const std::optional<unsigned char> byte = kept()) return byte;
  return input.arrivedByte();
}

void KeyDecoder::giveBack(const std::string& bytes) { keptBytes_.insert(keptBytes_.begin(), bytes.begin(), bytes.end()); }

void KeyDecoder::keep(unsigned char byte) { keptBytes_.push_front(byte); }

KeyEvent KeyDecoder::decode(KeyInput& input) {
  const unsigned char first = next(input);
  if (const KeySequence* bound = matchSequence(first, input)) return KeyEvent::key(completed(*bound, input));
  if (first == Escape) return afterEscape(input);
  for (const auto& [byte, key] : CharacterKeys) {
    if (byte == first) return KeyEvent::key(key);
  }
  if (first < 0x20) return {KeyCode::Control, first};
  if (first < 0x80) return KeyEvent::of(first);
  return characters_.utf8 ? utf8Character(first, input) : localeCharacter(first, input);
}

// The longest bound sequence the bytes spell, read while they can still
// spell one; what was read beyond it is kept for the next key press.
const KeySequence* KeyDecoder::matchSequence(unsigned char first, KeyInput& input) {
  std::string read(1, static_cast<char>(first));
  const KeySequence* matched = nullptr;
  for (;;) {
    auto candidate = std::lower_bound(sequences_.begin(), sequences_.end(), read,
                                      [](const KeySequence& s, const std::string& bytes) { return s.bytes < bytes; });
    if (candidate == sequences_.end() || !candidate->bytes.starts_with(read)) break;
    if (candidate->bytes == read) {
      matched = &*candidate;
      if (++candidate == sequences_.end() || !candidate->bytes.starts_with(read)) break;
    }
    const std::optional<unsigned char> more = following(input);
    if (!more) break;
    read += static_cast<char>(*more);
  }
  giveBack(read.substr(matched != nullptr ? matched->bytes.size() : 1));
  return matched;
}

// A bound sequence is its key unless what arrived with it makes it part of
// something longer: a mouse report, or a control sequence it only begins.
KeyCode KeyDecoder::completed(const KeySequence& bound, KeyInput& input) {
  if (bound.bytes == MouseReport) return swallowMouseReport(input) ? KeyCode::Other : bound.key;
  if (!unfinishedSequence(bound.bytes)) return bound.key;
  const std::optional<unsigned char> more = arrived(input);
  if (!more) return bound.key;
  keep(*more);
  if (!continuesSequence(*more) && !endsSequence(*more)) return bound.key;
  swallowControlSequence(input);
  return KeyCode::Other;
}

// An Esc that starts no bound sequence: alone when nothing has arrived with
// it (the escape delay has passed while it was matched); otherwise what
// arrived with it belongs to the same key press, so an unknown key, a
// terminal's report or string is one ignored key, never Esc followed by
// text. Alt+key (Esc and one more byte at once) is one ignored key too, and
// so is Alt with a key that sends a sequence (Esc before its Esc).
KeyEvent KeyDecoder::afterEscape(KeyInput& input) {
  std::optional<unsigned char> next = arrived(input);
  if (!next) return KeyEvent::key(KeyCode::Escape);
  while (next == Escape) next = arrived(input);
  if (next == '[') {
    const std::optional<unsigned char> after = arrived(input);
    if (after == 'M') {
      swallowMouseReport(input);
    } else {
      if (after) keep(*after);
      swallowControlSequence(input);
    }
  } else if (next == 'O') {
    if (arrived(input) == Escape) endAtEscape(input);  // SS3: one byte more
  } else if (next && opensString(*next)) {
    swallowControlString(input);
  }
  return KeyEvent::key(KeyCode::Other);
}

// The rest of a control sequence, however long, to its final byte. A byte
// that cannot be part of one ends it and is kept for the next key press.
void KeyDecoder::swallowControlSequence(KeyInput& input) {
  for (std::optional<unsigned char> next = arrived(input); next; next = arrived(input)) {
    if (endsSequence(*next)) return;
    if (*next == Escape) return endAtEscape(input);
    if (!continuesSequence(*next)) return keep(*next);
  }
}

// The body of a control string to its BEL or ST, within LongestString.
void KeyDecoder::swallowControlString(KeyInput& input) {
  for (int length = 0; length < LongestString; ++length) {
    const std::optional<unsigned char> next = arrived(input);
    if (!next || *next == Bell) return;
    if (*next == Escape) return endAtEscape(input);
  }
}

// The three bytes of a mouse report after its Esc "[M", those that came:
// true when any did. A control byte is no part of one.
bool KeyDecoder::swallowMouseReport(KeyInput& input) {
  int taken = 0;
  for (; taken < MouseReportBytes; ++taken) {
    const std::optional<unsigned char> next = arrived(input);
    if (!next) break;
    if (*next < 0x20) {
      keep(*next);
      break;
    }
  }
  return taken > 0;
}

// An Esc inside a sequence or string ends it. With a byte after it, the
// two start the next key press, unless they are the string terminator ST;
// an Esc the bytes stop after belongs to what it ended.
void KeyDecoder::endAtEscape(KeyInput& input) {
  const std::optional<unsigned char> after = arrived(input);
  if (after && *after != '\\') giveBack({static_cast<char>(Escape), static_cast<char>(*after)});
}

// A character of a UTF-8 terminal arrives in one piece. A broken one is one
// ignored key; a byte that cannot continue it starts the next key.
KeyEvent KeyDecoder::utf8Character(unsigned char lead, KeyInput& input) {
  const size_t length = utf8SequenceLength(lead);
  std::string bytes(1, static_cast<char>(lead));
  while (bytes.size() < length) {
    const std::optional<unsigned char> next = arrived(input);
    if (!next) break;
    if (!isContinuationByte(*next)) {
      keep(*next);
      break;
    }
    bytes += static_cast<char>(*next);
  }
  const std::u32string decoded = decodeUtf8(bytes);
  if (length == 0 || bytes.size() != length || decoded.size() != 1 || decoded[0] == U'\uFFFD') {
    return KeyEvent::key(KeyCode::Other);
  }
  return characterEvent(decoded[0]);
}

// In a locale of one byte per character the byte is the character; one the
// locale does not know (a UTF-8 terminal under LANG=C) is one ignored key,
// the bytes that came with it included.
KeyEvent KeyDecoder::localeCharacter(unsigned char byte, KeyInput& input) {
  const char32_t character = characters_.upperHalf[byte - 0x80];
  if (character == LocaleCharacters::NotACharacter) {
    for (std::optional<unsigned char> next = arrived(input); next; next = arrived(input)) {
      if (*next < 0x80) {
        keep(*next);
        break;
      }
    }
    return KeyEvent::key(KeyCode::Other);
  }
  return characterEvent(character);
}

}  // namespace quorvel
