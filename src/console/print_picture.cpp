/*
 * Formats a whole picture statement before writing any of it, then ends the statement; listed
 * values take the same path as a span.
 */
#include "console/print_picture.h"

namespace quorvel {

void printWithPicture(Console& console, Destination destination, std::string_view picture,
                      std::initializer_list<PictureValue> values, LineEnding ending) {
  // The span borrows the list's array, which outlives this call.
  printWithPicture(console, destination, picture, std::span(values.begin(), values.size()), ending);
}

void printWithPicture(Console& console, Destination destination, std::string_view picture,
                      std::span<const PictureValue> values, LineEnding ending) {
  console.writeRaw(destination, formatStatement(picture, values));
  console.endStatement(destination, ending);
}

}  // namespace quorvel
