// The key decoder on fuzzed bytes, in bursts with the escape delay passing
// between them: it never crashes, it makes no more key events than it was
// given bytes, every event is one a key can make, and a known key sent after
// the fuzzed bytes still comes out whole, as the last event.
//
// Input: the last bytes choose the terminal's keys, the locale and the known
// key (FuzzedDataProvider takes numbers from the end); the rest are bursts.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/scripted_key_input.h"

namespace quorvel {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Entries with what makes decoding hard: sequences that are not CSI-shaped,
// one that is the prefix of another, single-byte keys, keys of no use.
const std::vector<std::vector<EntryKey>> Entries = {
    {},
    {{"kcuu1", "\033OA"}, {"kcub1", "\033OD"}, {"khome", "\033OH"}, {"kent", "\033OM"}, {"kbs", "\x7f"},
     {"kLFT5", "\033[1;5D"}, {"kEND5", "\033[1;5F"}, {"kf1", "\033OP"}, {"kmous", "\033[<"}},
    {{"kcuu1", "\033[A"}, {"kf1", "\033[[A"}, {"kf5", "\033[[E"}, {"kspd", "\x1a"}, {"kcbt", "\033\t"},
     {"kb2", "\033[G"}},
    {{"khome", "\033[7~"}, {"kend", "\033[8~"}, {"kDC", "\033[3$"}, {"kel", "\033[8^"}, {"kEND5", "\033[8^"},
     {"kLFT5", "\033Od"}, {"kfnd", "\033[1~"}},
    {{"kf2", "\033[1"}, {"kf3", "\033[1;"}, {"kbs", "\b"}, {"kcuf1", "\xc3\xa9"}, {"kf4", "\x9b" "A"}},
};

struct KnownKey {
  const char* bytes;
  KeyEvent event;
};

// Keys every entry above gives the same event, through the entry or the fallbacks.
const KnownKey KnownKeys[] = {
    {"\033[1;5C", KeyEvent::key(KeyCode::CtrlRight)}, {"\033[B", KeyEvent::key(KeyCode::Down)},
    {"\033[2~", KeyEvent::key(KeyCode::Insert)},      {"\r", KeyEvent::key(KeyCode::Enter)},
    {"q", KeyEvent::of(U'q')},                        {"\033", KeyEvent::key(KeyCode::Escape)},
    {"\t", KeyEvent::key(KeyCode::Tab)},
};

LocaleCharacters localeOf(int choice) {
  LocaleCharacters characters;
  if (choice == 0) return characters;  // UTF-8
  characters.utf8 = false;
  for (char32_t c = 0x80; c <= 0xFF; ++c) {
    // ISO 8859-1, or one that knows only every other byte
    characters.upperHalf[c - 0x80] = choice == 1 || c % 2 == 0 ? c : LocaleCharacters::NotACharacter;
  }
  return characters;
}

bool isKeyByte(char32_t c) { return c == '\r' || c == '\n' || c == '\t' || c == 8 || c == 3 || c == 27; }

// An event some key press makes: characters are real characters, controls
// are controls no key stands for, and no other event carries a character.
bool possible(const KeyEvent& event) {
  const char32_t c = event.character;
  switch (event.code) {
    case KeyCode::Character:
      return c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0) && (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF &&
             c != 0xFFFD;
    case KeyCode::Control:
      return (c < 0x20 && !isKeyByte(c)) || (c >= 0x80 && c < 0xA0);
    default:
      return c == 0;
  }
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvel;
  FuzzedDataProvider provider(data, size);
  const auto& entry = Entries[provider.ConsumeIntegralInRange<size_t>(0, Entries.size() - 1)];
  const LocaleCharacters locale = localeOf(provider.ConsumeIntegralInRange(0, 2));
  const KnownKey& known = KnownKeys[provider.ConsumeIntegralInRange<size_t>(0, std::size(KnownKeys) - 1)];

  std::vector<std::string> bursts;
  size_t bytes = 0;
  while (provider.remaining_bytes() > 0) {
    bursts.push_back(provider.ConsumeRandomLengthString(64));
    bytes += bursts.back().size();
  }
  bursts.emplace_back(known.bytes);
  bytes += bursts.back().size();

  KeyDecoder decoder(terminalKeySequences(entry), locale);
  ScriptedKeyInput input(bursts);
  const std::vector<KeyEvent> events = decodeAll(decoder, input);
  check(input.usedUp());
  check(!events.empty() && events.size() <= bytes);
  for (const KeyEvent& event : events) check(possible(event));
  check(events.back() == known.event);
  return 0;
}
