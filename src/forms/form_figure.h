#pragma once
// A figure of a calculator form: read with NumberEntry at its place on the
// form, then shown back at the same place through its picture, which
// overwrites what was typed (and the "? ").

#include <span>
#include <string_view>

#include "console/console.h"
#include "console/line_entry.h"
#include "console/print_picture.h"

namespace quorvel {

struct FormPlace {
  int16_t row;
  int16_t column;
};

// Clears the viewport and writes the form's lines from row 1, so that
// each label stands on its row before the figures are read.
void showForm(Console& console, std::span<const std::string_view> lines);

// The value at `place` through `picture`, the line ended.
void showFigure(Console& console, FormPlace place, std::string_view picture, PictureValue value);

// NumberEntry of `kind` (Double, Single or Integer) at `place`; once a line
// holds a value, the value is shown back through `picture`.
EntryValue readFigure(Console& console, FormPlace place, EntryKind kind, std::string_view picture);

// NumberEntry of `kind` at `place`, not shown back.
EntryValue enterFigure(Console& console, FormPlace place, EntryKind kind);

}  // namespace quorvel
