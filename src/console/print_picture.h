#pragma once
// A picture statement written through the console: the formatted text in one
// write, so the printer gets it as one piece, then the ending.
//
//   printWithPicture(console, Destination::Screen, PIC_MONEY, {1.005}, LineEnding::NewLine)
//     shows "         $1.01" and moves to the next line.

#include <initializer_list>
#include <span>
#include <string_view>

#include "console/console.h"
#include "core/picture.h"

namespace quorvel {

void printWithPicture(Console& console, Destination destination, std::string_view picture,
                      std::initializer_list<PictureValue> values, LineEnding ending);
// The same statement with values gathered at run time.
void printWithPicture(Console& console, Destination destination, std::string_view picture,
                      std::span<const PictureValue> values, LineEnding ending);

}  // namespace quorvel
