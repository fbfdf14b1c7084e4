#pragma once
// The characters a screen cell can hold: the glyphs of code page 437.

namespace quorvel {

// True for the printable ASCII characters (space to "~") and for the Unicode
// characters that code page 437 draws in its other 160 positions ("é", "½",
// "┌", "☺", "⌂", ...). False for every control character (codes 0 to 31, 127
// and 128 to 159) and for anything else ("€", an emoji): line entry refuses
// those, so nothing typed can put a control byte on the terminal.
bool isCodePage437Glyph(char32_t character);

}  // namespace quorvel
