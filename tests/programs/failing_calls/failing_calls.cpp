// Preloaded into the program under test, makes one library call fail as the
// system may let it fail, or raises a signal right after a call returns:
//
//   QUORVEL_TEST_FAIL=CALL[:N]     the Nth call of CALL fails (every one without N)
//   QUORVEL_TEST_RAISE=CALL:SIGNAL  SIGNAL (a number) is raised as the first
//                                   call of CALL returns
//
// CALL is one of the names below; fcntl is named with its command
// ("fcntl:F_SETFL:5": the fifth F_SETFL). Both settings and LD_PRELOAD are
// taken out of the environment at load, so the programs the program starts
// (lp, its shell) run as they always do.
//
//   LD_PRELOAD=.../libquorvel_failing_calls.so QUORVEL_TEST_FAIL=tiparm quorvel

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <termios.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string_view>

// ncurses' own, declared here so that its headers (and their macros) stay out.
extern "C" char* tiparm(const char* capability, ...);

namespace {

// Constant-initialised, as everything here is: the settings are read in a
// constructor that may run before this file's dynamic initialisation.
struct Setting {
  std::string_view call;  // "" for none; the text stays where the environment had it
  long number = 0;        // after the last colon: the call that fails (0: every one), or the signal
};

// "fcntl:F_SETFL:5" -> {"fcntl:F_SETFL", 5}; "tiparm" -> {"tiparm", 0}.
Setting parse(const char* text) {
  Setting setting;
  if (text == nullptr) return setting;
  setting.call = text;
  const size_t colon = setting.call.rfind(':');
  if (colon == std::string_view::npos) return setting;
  const std::string_view last = setting.call.substr(colon + 1);
  if (last.empty() || last.find_first_not_of("0123456789") != std::string_view::npos) return setting;
  setting.number = std::atol(last.data());
  setting.call = setting.call.substr(0, colon);
  return setting;
}

Setting failing;  // from QUORVEL_TEST_FAIL
Setting raising;  // from QUORVEL_TEST_RAISE
long callsOfFailing = 0;
bool raised = false;

__attribute__((constructor)) void readSettings() {
  failing = parse(std::getenv("QUORVEL_TEST_FAIL"));
  raising = parse(std::getenv("QUORVEL_TEST_RAISE"));
  for (const char* name : {"QUORVEL_TEST_FAIL", "QUORVEL_TEST_RAISE", "LD_PRELOAD"}) unsetenv(name);
}

// Whether this call of `call` is the one to fail.
bool failsNow(std::string_view call) {
  if (call != failing.call) return false;
  ++callsOfFailing;
  return failing.number == 0 || callsOfFailing == failing.number;
}

// After a call has returned: the signal, the first time.
void raiseAfter(std::string_view call) {
  if (raised || call != raising.call) return;
  raised = true;
  raise(static_cast<int>(raising.number));
}

// The call handed on to the library, then the signal asked for after it.
template <typename Function, typename... Arguments>
auto passOn(std::string_view call, const char* symbol, Arguments... arguments) {
  const auto result = reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol))(arguments...);
  raiseAfter(call);
  return result;
}

// A call that fails as a system call does: -1, with `error` in errno.
template <typename Function, typename... Arguments>
int failOrPassOn(std::string_view call, const char* symbol, int error, Arguments... arguments) {
  if (!failsNow(call)) return passOn<Function>(call, symbol, arguments...);
  errno = error;
  return -1;
}

const char* fcntlCall(int command) {
  switch (command) {
    case F_GETFD: return "fcntl:F_GETFD";
    case F_SETFD: return "fcntl:F_SETFD";
    case F_GETFL: return "fcntl:F_GETFL";
    case F_SETFL: return "fcntl:F_SETFL";
    default: return "fcntl";
  }
}

// A failed init leaves the object as it was: here filled with a pattern, so
// that a program going on to use it shows it at once rather than by chance.
template <typename Object>
int failedInit(Object* object) {
  std::memset(static_cast<void*>(object), 0xA5, sizeof *object);
  return ENOMEM;
}

}  // namespace

extern "C" {

// The program's one call to it (the cursor shape) passes one number.
char* tiparm(const char* capability, ...) {
  if (failsNow("tiparm")) return nullptr;
  va_list arguments;
  va_start(arguments, capability);
  const int parameter = va_arg(arguments, int);
  va_end(arguments);
  return passOn<char* (*)(const char*, ...)>("tiparm", "tiparm", capability, parameter);
}

int fcntl(int descriptor, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);  // as the C library reads it, whether given or not
  va_end(arguments);
  return failOrPassOn<int (*)(int, int, void*)>(fcntlCall(command), "fcntl", EBADF, descriptor, command, argument);
}

int sigaction(int signalNumber, const struct sigaction* action, struct sigaction* previous) noexcept {
  return failOrPassOn<decltype(&sigaction)>("sigaction", "sigaction", EINVAL, signalNumber, action, previous);
}

int sigaltstack(const stack_t* stack, stack_t* previous) noexcept {
  return failOrPassOn<decltype(&sigaltstack)>("sigaltstack", "sigaltstack", ENOMEM, stack, previous);
}

int posix_spawn_file_actions_init(posix_spawn_file_actions_t* actions) noexcept {
  if (failsNow("posix_spawn_file_actions_init")) return failedInit(actions);
  return passOn<decltype(&posix_spawn_file_actions_init)>("posix_spawn_file_actions_init",
                                                          "posix_spawn_file_actions_init", actions);
}

int posix_spawnattr_init(posix_spawnattr_t* attributes) noexcept {
  if (failsNow("posix_spawnattr_init")) return failedInit(attributes);
  return passOn<decltype(&posix_spawnattr_init)>("posix_spawnattr_init", "posix_spawnattr_init", attributes);
}

int tcflush(int descriptor, int queue) noexcept {
  return failOrPassOn<decltype(&tcflush)>("tcflush", "tcflush", EIO, descriptor, queue);
}

}  // extern "C"
