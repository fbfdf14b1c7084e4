#include "platform/print_spool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/program_end.h"
#include "platform/spool_printer.h"

namespace quorvel {

namespace {

[[noreturn]] void failKeeping(int error) {
  throw Failure(printerFailureMessage(systemFailureCause(error, "cannot keep the printout"), ""));
}

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A file with no name: O_TMPFILE, or where the system or the file system
// lacks it, a new file whose name is removed at once.
int nameless(const std::string& folder) {
#ifdef O_TMPFILE
  const int file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These three errors mean O_TMPFILE is unsupported here; for others, such as a full disk, -1
  // goes back with errno intact.
  if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return file;
#endif
  std::string name = folder + "/quorvel-printout-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

}  // namespace

PrintSpool::~PrintSpool() { discard(); }

void PrintSpool::open() {
  file_ = nameless(temporaryFolder());
  if (file_ < 0) failKeeping(errno);
}

void PrintSpool::append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (file_ < 0) open();
  while (!bytes.empty()) {
    // A signal that arrives meanwhile is noticed at the next key read.
    const ssize_t written = pwrite(file_, bytes.data(), bytes.size(), static_cast<off_t>(size_));
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, and trying again could loop for ever.
    if (written <= 0) failKeeping(written < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<size_t>(written));
    size_ += static_cast<size_t>(written);
  }
}

int PrintSpool::rewound() {
  lseek(file_, 0, SEEK_SET);
  return file_;
}

// A child's duplicate of the descriptor shares its position, so the child's reads count here: 4000
// of 4096 bytes read gives false.
bool PrintSpool::readToEnd() const { return file_ >= 0 && lseek(file_, 0, SEEK_CUR) == static_cast<off_t>(size_); }

void PrintSpool::withPrintout(const std::function<void(std::string_view)>& deliver) {
  // mmap() refuses a length of 0, so `deliver` is not called for an empty printout.
  if (size_ == 0) return;
  void* const mapped = mmap(nullptr, size_, PROT_READ, MAP_SHARED, file_, 0);
  if (mapped == MAP_FAILED) failKeeping(errno);
  // Unmaps even when `deliver` throws; the view must not outlive the call.
  struct Unmap {
    void* address;
    size_t size;
    ~Unmap() { munmap(address, size); }
  } unmap{mapped, size_};
  deliver(std::string_view(static_cast<const char*>(mapped), size_));
}

void PrintSpool::dropUnfinished() {
  if (finished_ == 0) {
    discard();
    return;
  }
  // lp reads the file to its end, so the file itself is cut.
  while (ftruncate(file_, static_cast<off_t>(finished_)) != 0) {
    if (errno != EINTR) failKeeping(errno);
  }
  size_ = finished_;
}

void PrintSpool::discard() {
  if (file_ >= 0) close(file_);
  file_ = -1;
  size_ = 0;
  finished_ = 0;
}

}  // namespace quorvel
