#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/installed_entry.h"
#include "platform/scripted_key_input.h"
#include "platform/terminfo.h"

namespace quorvel {
namespace {

// The key sequences a terminal of this type gets bound at start-up, from
// the terminfo entry installed on this machine.
std::vector<KeySequence> sequencesOf(const char* terminalType) {
  return terminalKeySequences(testing::fromInstalledEntry(terminalType, terminfoKeys));
}

LocaleCharacters utf8Locale() { return {}; }

// ISO 8859-1: every byte is the character of the same number.
LocaleCharacters latin1Locale() {
  LocaleCharacters characters;
  characters.utf8 = false;
  for (char32_t c = 0x80; c <= 0xFF; ++c) characters.upperHalf[c - 0x80] = c;
  return characters;
}

// A one-byte locale that knows no byte from 0x80 up (POSIX).
LocaleCharacters asciiLocale() {
  LocaleCharacters characters;
  characters.utf8 = false;
  characters.upperHalf.fill(LocaleCharacters::NotACharacter);
  return characters;
}

KeyEvent key(KeyCode code) { return KeyEvent::key(code); }
KeyEvent ch(char32_t c) { return KeyEvent::of(c); }
KeyEvent control(char32_t c) { return {KeyCode::Control, c}; }

struct DecodeCase {
  std::vector<std::string> bursts;  // each arrives at once; the escape delay passes between them
  std::vector<KeyEvent> events;
};

std::string describe(const std::vector<KeyEvent>& events) {
  std::string text;
  for (const KeyEvent& e : events) {
    text += "{" + std::to_string(static_cast<int>(e.code)) + "," + std::to_string(static_cast<unsigned>(e.character)) + "} ";
  }
  return text;
}

std::string visible(const std::vector<std::string>& bursts) {
  std::string text;
  for (const std::string& burst : bursts) {
    for (unsigned char c : burst) {
      if (c == 27) {
        text += "\\E";
      } else if (c < 0x20 || c >= 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        text += hex;
      } else {
        text += static_cast<char>(c);
      }
    }
    text += " | ";
  }
  return text;
}

void expectDecoded(const std::vector<KeySequence>& sequences, LocaleCharacters locale,
                   const std::vector<DecodeCase>& cases, const std::string& where) {
  for (const DecodeCase& c : cases) {
    KeyDecoder decoder(sequences, locale);
    ScriptedKeyInput input(c.bursts);
    const std::vector<KeyEvent> events = decodeAll(decoder, input);
    EXPECT_EQ(events, c.events) << where << ": " << visible(c.bursts) << "gave " << describe(events);
    EXPECT_TRUE(input.usedUp()) << where << ": " << visible(c.bursts);
  }
}

// What every terminal type shares: Esc, unknown sequences, characters.
const std::vector<DecodeCase> EveryTerminal = {
    {{"\033"}, {key(KeyCode::Escape)}},
    {{"\033", "a"}, {key(KeyCode::Escape), ch(U'a')}},                 // Esc, then a key
    {{"\033", "\033"}, {key(KeyCode::Escape), key(KeyCode::Escape)}},
    {{"\033a"}, {key(KeyCode::Other)}},                                // Alt+a: Esc and "a" at once
    {{"\033\033"}, {key(KeyCode::Other)}},
    {{"\033[99~x"}, {key(KeyCode::Other), ch(U'x')}},                  // unknown: swallowed to its final byte
    {{"\033[1;2;3;4;5;6x", "y"}, {key(KeyCode::Other), ch(U'y')}},
    {{"\033OZ7"}, {key(KeyCode::Other), ch(U'7')}},
    {{"\033[", "z"}, {key(KeyCode::Other), ch(U'z')}},                 // cut short by the delay
    {{"\r", "\n", "\x7f", "\b", "\t", "\x03"},
     {key(KeyCode::Enter), key(KeyCode::Enter), key(KeyCode::Backspace), key(KeyCode::Backspace), key(KeyCode::Tab),
      key(KeyCode::Break)}},
    {{"\x01 Y"}, {control(1), ch(U' '), ch(U'Y')}},
    {{"\xc3\xa9\xe2\x82\xac"}, {ch(U'é'), ch(U'€')}},
    {{"\xc3", "\xa9"}, {key(KeyCode::Other), key(KeyCode::Other)}},    // a character cut by the delay
    {{"\xc2\x85"}, {control(0x85)}},                                    // C1 control
    {{"\xff"}, {key(KeyCode::Other)}},                                  // invalid UTF-8
    {{"\xe9"}, {key(KeyCode::Other)}},
    {{"\xc3("}, {key(KeyCode::Other), ch(U'(')}},                       // the byte after it is its own key
    {{"\xe2\x82\033[A"}, {key(KeyCode::Other), key(KeyCode::Up)}},
    {{"\x80"}, {key(KeyCode::Other)}},                                  // a lone continuation byte
    {{"\xbf\xbfq"}, {key(KeyCode::Other), key(KeyCode::Other), ch(U'q')}},
    {{"\xed\xa0\x80"}, {key(KeyCode::Other)}},                          // a surrogate
    {{"\xe0\x80\x80", "\xf0\x80\x81\x81"}, {key(KeyCode::Other), key(KeyCode::Other)}},  // overlong
    {{"\xf4\x90\x80\x80"}, {key(KeyCode::Other)}},                      // beyond U+10FFFF
    {{"\xf4\x8f\xbf\xbf"}, {ch(0x10FFFF)}},
    {{"\xef\xbf\xbd"}, {key(KeyCode::Other)}},                          // U+FFFD stands for no character
};

// What terminals send unasked, and sequences inside sequences: each one
// ignored key, nothing of it typed, the key after it whole.
const std::vector<DecodeCase> TerminalReports = {
    {{"\033[M #!x"}, {key(KeyCode::Other), ch(U'x')}},                 // X10 mouse: button, column, row
    {{"\033[M7!!", "\033[M"}, {key(KeyCode::Other), key(KeyCode::Other)}},  // a click on "7" ends nothing
    {{"\033[M \r"}, {key(KeyCode::Other), key(KeyCode::Enter)}},          // no report has a control byte
    {{"\033[<0;12;5M\033[<0;12;5mq"}, {key(KeyCode::Other), key(KeyCode::Other), ch(U'q')}},  // SGR mouse
    {{"\033]0;hello\ax"}, {key(KeyCode::Other), ch(U'x')}},             // OSC to BEL
    {{"\033]11;rgb:0000/0000/0000\033\\y"}, {key(KeyCode::Other), ch(U'y')}},  // OSC to ST
    {{"\033]2;a\rb\x03" "c\a"}, {key(KeyCode::Other)}},                    // Enter and Ctrl+C inside a string
    {{"\033P1$r0m\033\\z"}, {key(KeyCode::Other), ch(U'z')}},           // DCS
    {{"\033Xsos\033\\", "\033^pm\a", "\033_apc\033\\"}, std::vector<KeyEvent>(3, key(KeyCode::Other))},
    {{"\033[" + std::string(200, '1') + "~k"}, {key(KeyCode::Other), ch(U'k')}},  // a CSI of any length
    {{"\033[?1;2;" + std::string(100, '0') + "c" + "\033[4;" + std::string(50, '9') + ";1t"},
     {key(KeyCode::Other), key(KeyCode::Other)}},
    {{"\033[1;2\033[Ax"}, {key(KeyCode::Other), key(KeyCode::Up), ch(U'x')}},  // an Esc starts a new one
    {{"\033]0;title\033[B"}, {key(KeyCode::Other), key(KeyCode::Down)}},
    {{"\033O\033[C"}, {key(KeyCode::Other), key(KeyCode::Right)}},
    {{"\033[1\033", "q"}, {key(KeyCode::Other), ch(U'q')}},            // ... but one at the end is the old one's
    {{"\033[1\r"}, {key(KeyCode::Other), key(KeyCode::Enter)}},          // a control byte ends a CSI
    {{"\033\033[Ax"}, {key(KeyCode::Other), ch(U'x')}},                  // Alt+Up (rxvt)
};

// Cursor and editing keys in both cursor modes, and the usual fallbacks.
const std::vector<DecodeCase> CursorKeys = {
    {{"\033OA", "\033[A"}, {key(KeyCode::Up), key(KeyCode::Up)}},
    {{"\033OB", "\033[B"}, {key(KeyCode::Down), key(KeyCode::Down)}},
    {{"\033OC", "\033[C"}, {key(KeyCode::Right), key(KeyCode::Right)}},
    {{"\033OD", "\033[D"}, {key(KeyCode::Left), key(KeyCode::Left)}},
    {{"\033[1~", "\033[H", "\033OH", "\033[7~"}, std::vector<KeyEvent>(4, key(KeyCode::Home))},
    {{"\033[4~", "\033[F", "\033OF", "\033[8~"}, std::vector<KeyEvent>(4, key(KeyCode::End))},
    {{"\033[2~", "\033[3~"}, {key(KeyCode::Insert), key(KeyCode::Delete)}},
    {{"\033OM"}, {key(KeyCode::Enter)}},                                // keypad Enter, application mode
    {{"\033[A\033[Bx"}, {key(KeyCode::Up), key(KeyCode::Down), ch(U'x')}},  // keys in one burst
    {{"\033[5~", "\033[6~", "\033[Z"}, std::vector<KeyEvent>(3, key(KeyCode::Other))},
};

// The xterm-style modified keys (Ctrl+arrows, Ctrl+End), for the types that send them.
const std::vector<DecodeCase> XtermModifiedKeys = {
    {{"\033[1;5D", "\033[1;5C", "\033[1;5F"}, {key(KeyCode::CtrlLeft), key(KeyCode::CtrlRight), key(KeyCode::CtrlEnd)}},
    {{"\033[1;5A", "\033[1;2B", "\033[3;5~"}, std::vector<KeyEvent>(3, key(KeyCode::Other))},
};

TEST(KeyDecoderTest, EachTerminalTypeGivesEveryKeyItsEvent) {
  struct TerminalCases {
    const char* type;
    std::vector<std::vector<DecodeCase>> tables;
    std::vector<DecodeCase> own;
  };
  const std::vector<TerminalCases> terminals = {
      {"xterm-256color",
       {EveryTerminal, TerminalReports, CursorKeys, XtermModifiedKeys},
       {{{"\033OP", "\033[24~", "\033[1;2P"}, std::vector<KeyEvent>(3, key(KeyCode::Function))},
        {{"\x1a"}, {control(0x1A)}}}},
      {"tmux-256color",
       {EveryTerminal, TerminalReports, CursorKeys, XtermModifiedKeys},
       {{{"\033OP", "\033[15~"}, std::vector<KeyEvent>(2, key(KeyCode::Function))}}},
      {"screen",  // no kLFT5, kRIT5, kEND5, kent: the fallbacks stand in
       {EveryTerminal, TerminalReports, CursorKeys, XtermModifiedKeys},
       {{{"\033[21~"}, {key(KeyCode::Function)}}}},
      {"linux",
       {EveryTerminal, TerminalReports, CursorKeys, XtermModifiedKeys},
       {// F1 to F5 are not CSI-shaped: bound whole, not cut at the second "["
        {{"\033[[A\033[[Ex"}, {key(KeyCode::Function), key(KeyCode::Function), ch(U'x')}},
        {{"\033[G", "\033\t"}, {key(KeyCode::Other), key(KeyCode::Other)}},
        {{"\x1a"}, {key(KeyCode::Other)}}}},  // its suspend key
      {"rxvt-unicode",
       {EveryTerminal, TerminalReports, CursorKeys},
       {{{"\033Od", "\033Oc", "\033[8^"}, {key(KeyCode::CtrlLeft), key(KeyCode::CtrlRight), key(KeyCode::CtrlEnd)}},
        {{"\033Oa", "\033[7^", "\033[3$x"}, {key(KeyCode::Other), key(KeyCode::Other), key(KeyCode::Other), ch(U'x')}},
        {{"\033[11~", "\033[23$"}, {key(KeyCode::Function), key(KeyCode::Other)}}}},
  };
  for (const TerminalCases& terminal : terminals) {
    const std::vector<KeySequence> sequences = sequencesOf(terminal.type);
    for (const std::vector<DecodeCase>& table : terminal.tables) {
      expectDecoded(sequences, utf8Locale(), table, terminal.type);
    }
    expectDecoded(sequences, utf8Locale(), terminal.own, terminal.type);
  }
}

TEST(KeyDecoderTest, EscAloneWaitsTheEscapeDelayOnceAndCharactersNotAtAll) {
  KeyDecoder decoder(sequencesOf("xterm-256color"), utf8Locale());
  const std::vector<std::pair<std::vector<std::string>, int>> cases = {
      {{"\033"}, 1}, {{"\033[1"}, 1}, {{"\033[9"}, 0}, {{"\033[99~"}, 0}, {{"\xc3"}, 0}, {{"a\xc3\xa9\xff"}, 0}, {{"\033OA"}, 0},
  };
  for (const auto& [bursts, delays] : cases) {
    ScriptedKeyInput input(bursts);
    decodeAll(decoder, input);
    EXPECT_EQ(input.delaysWaitedOut(), delays) << visible(bursts);
  }
}

TEST(KeyDecoderTest, OneByteLocalesTakeEachByteAsACharacter) {
  const std::vector<KeySequence> sequences = sequencesOf("xterm-256color");
  expectDecoded(sequences, latin1Locale(),
                {
                    {{"\xe9\xc3("}, {ch(U'é'), ch(U'Ã'), ch(U'(')}},
                    {{"\x85", "\xa0"}, {control(0x85), ch(0xA0)}},
                    {{"\033OA\xff"}, {key(KeyCode::Up), ch(U'ÿ')}},
                },
                "ISO 8859-1");
  expectDecoded(sequences, asciiLocale(),
                {
                    {{"\xc3\xa9"}, {key(KeyCode::Other)}},            // a UTF-8 character: one ignored key
                    {{"\xe2\x82\xac" "a"}, {key(KeyCode::Other), ch(U'a')}},
                    {{"\xe9", "\xe9"}, {key(KeyCode::Other), key(KeyCode::Other)}},
                    {{"\xff\033[A"}, {key(KeyCode::Other), key(KeyCode::Up)}},
                },
                "POSIX");
}

TEST(KeyDecoderTest, TheEntrysKeyOfUseWinsOverAFallbackAndAFallbackOverAKeyOfNoUse) {
  const std::vector<KeySequence> sequences = terminalKeySequences({
      {"kfnd", "\033[1~"},   // Find: of no use here, so the fallback's Home wins
      {"kcub1", "\033[3~"},  // an entry that sends the usual Delete for Left keeps Left
      {"kf1", "\033[H"},     // a function key beats nothing: the fallback wins
      {"kbs", "\b"},
      {"khome", ""},         // an empty capability binds nothing
  });
  expectDecoded(sequences, utf8Locale(),
                {{{"\033[1~", "\033[3~", "\033[H", "\b"},
                  {key(KeyCode::Home), key(KeyCode::Left), key(KeyCode::Home), key(KeyCode::Backspace)}}},
                "made-up entry");
}

TEST(KeyDecoderTest, ASequenceThatIsThePrefixOfAnotherWaitsForItsLongerMatch) {
  const std::vector<KeySequence> sequences = {{"\033[1", KeyCode::Home}, {"\033[1;5F", KeyCode::CtrlEnd}};
  expectDecoded(sequences, utf8Locale(),
                {
                    {{"\033[1;5F"}, {key(KeyCode::CtrlEnd)}},
                    {{"\033[1", "x"}, {key(KeyCode::Home), ch(U'x')}},
                    {{"\033[1\r"}, {key(KeyCode::Home), key(KeyCode::Enter)}},
                    // a longer control sequence that only starts with it is not it
                    {{"\033[1;x"}, {key(KeyCode::Other)}},
                },
                "prefixes");
}

TEST(KeyDecoderTest, AStringThatLostItsTerminatorStopsSwallowingKeysAtItsBound) {
  constexpr size_t Bound = 65536;  // the longest string the decoder swallows
  constexpr size_t Sent = 100000;
  std::vector<KeyEvent> expected = {key(KeyCode::Other)};
  expected.insert(expected.end(), Sent - Bound, ch(U'a'));
  expected.push_back(key(KeyCode::Enter));
  expectDecoded(sequencesOf("xterm-256color"), utf8Locale(), {{{"\033]" + std::string(Sent, 'a') + "\r"}, expected}},
                "unterminated OSC");
}

}  // namespace
}  // namespace quorvel
