/*
 * Places the cursor before each read or print, so a form's figures do not depend on where the
 * previous one left it. readFigure chains the others: it enters the value, converts it with
 * pictureValueOf and prints it over the typed text.
 */
#include "forms/form_figure.h"

namespace quorvel {

void showForm(Console& console, std::span<const std::string_view> lines) {
  console.clearViewport();
  console.printLines(Destination::Screen, lines);
}

void showFigure(Console& console, FormPlace place, std::string_view picture, PictureValue value) {
  console.placeCursor(place.row, place.column);
  printWithPicture(console, Destination::Screen, picture, {value}, LineEnding::NewLine);
}

EntryValue enterFigure(Console& console, FormPlace place, EntryKind kind) {
  console.placeCursor(place.row, place.column);
  return NumberEntry(console, kind);
}

EntryValue readFigure(Console& console, FormPlace place, EntryKind kind, std::string_view picture) {
  const EntryValue entry = enterFigure(console, place, kind);
  showFigure(console, place, picture, pictureValueOf(kind, entry));
  return entry;
}

PictureValue pictureValueOf(EntryKind kind, const EntryValue& entry) {
  switch (kind) {
    case EntryKind::Single:
      return entry.asSingle();
    case EntryKind::Integer:
      return entry.asInteger();
    // Double and Text both leave the switch and share the double returned below it.
    case EntryKind::Double:
    case EntryKind::Text:
      break;
  }
  return entry.asDouble();
}

}  // namespace quorvel
