/*
 * Reads and redraws single figures on a form: readFigure takes the value through enterFigure, then
 * hands the same place to showFigure, so typing and display start at one cell. showForm comes
 * first, since its clearing would wipe figures already shown.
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
  // Shown as the kind it is stored as: a single through its own digits.
  switch (kind) {
    case EntryKind::Single:
      showFigure(console, place, picture, entry.asSingle());
      break;
    case EntryKind::Integer:
      showFigure(console, place, picture, entry.asInteger());
      break;
    // A Text entry shares the double's path, so it too is shown as a number.
    case EntryKind::Double:
    case EntryKind::Text:
      showFigure(console, place, picture, entry.asDouble());
      break;
  }
  // The picture shapes only the screen; the caller gets the entry as read.
  return entry;
}

}  // namespace quorvel
