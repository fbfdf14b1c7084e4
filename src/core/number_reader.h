#pragma once
// Reading the value of a typed line: a number (double, single or 16-bit
// integer) or a text. Pure: a line that holds no value of the kind asked for
// gives the failure line entry answers it with, never an exception.
//
//   "1 000"  Double  -> 1000          "1,000"  Double  -> Redo
//   "10%"    Double  -> 10            "7.5%"   Double  -> TypeMismatch
//   "2.5"    Integer -> 2             "3.5"    Integer -> 4
//   "40000"  Integer -> Overflow      "1e400"  Double  -> Overflow
//   "&HFFFF" Integer -> -1            ""       Single  -> 0
//   "a,b"    Text    -> Redo          " \"a,b\" " Text -> "a,b"

#include <string>
#include <string_view>

#include "core/number.h"

namespace quorvel {

enum class EntryKind { Double, Single, Integer, Text };

// The value of a successful entry.
struct EntryValue {
  double number = 0;    // the double, the single or the integer, exactly
  std::u32string text;  // for EntryKind::Text

  double asDouble() const { return number; }
  float asSingle() const { return static_cast<float>(number); }
  Integer asInteger() const { return static_cast<Integer>(number); }
};

enum class EntryFailure {
  None,          // the line holds a value of the kind asked for
  Redo,          // not a value: "Redo from start" alone
  Overflow,      // too large for the kind: "Overflow", then "Redo from start"
  TypeMismatch,  // "%" or "&" after a number that is not a whole number in range
};

struct EntryReading {
  EntryFailure failure = EntryFailure::None;
  EntryValue value;  // meaningful only without a failure
};

// The value of `line` as `kind`. Numbers never come out as negative zero.
EntryReading readEntryLine(std::u32string_view line, EntryKind kind);

}  // namespace quorvel
