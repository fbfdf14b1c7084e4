#pragma once
// Where a printout is kept while it is written, so that only a whole one
// is ever printed: an unlinked temporary file (O_TMPFILE where the system
// has it), seen by no one else and gone with the process, however it dies.
// Opened on the first byte; the disk it takes is the printout's size.

#include <functional>
#include <string_view>

namespace quorvel {

class PrintSpool {
 public:
  PrintSpool() = default;
  ~PrintSpool();
  PrintSpool(const PrintSpool&) = delete;
  PrintSpool& operator=(const PrintSpool&) = delete;

  // Keeps the bytes after those already kept. Throws the printer failure
  // (Failure) when they cannot be kept (a full disk).
  void append(std::string_view bytes);
  // Nothing has been kept since the last discard().
  bool empty() const { return size_ == 0; }
  // The printout, from its start, for whoever is to read it (lp's input):
  // its descriptor, read position at the start.
  int rewound();
  // Whoever read rewound() has read the whole printout.
  bool readToEnd() const;
  // Calls `deliver` with the whole printout, in memory shared with the
  // file (no copy of it is made). Throws the printer failure when it cannot
  // be read.
  void withPrintout(const std::function<void(std::string_view)>& deliver);
  // What has been kept so far is a whole printout of its own: a failure
  // after it drops only what follows (dropUnfinished).
  void markFinished() { finished_ = size_; }
  // Whether markFinished() has kept anything since the last discard().
  bool hasFinishedPart() const { return finished_ > 0; }
  // Goes back to the printout as it was at the last markFinished(), the
  // file cut to that length; everything is forgotten when nothing was
  // marked. Throws the printer failure when the file cannot be cut.
  void dropUnfinished();
  // Forgets the printout: the file is gone.
  void discard();

 private:
  void open();

  int file_ = -1;
  size_t size_ = 0;
  size_t finished_ = 0;  // the bytes of the printout's whole part, at its start
};

}  // namespace quorvel
