#pragma once
// Key input from a script of bursts: the bytes of one burst arrive at once,
// and more than the escape delay passes between bursts. Once the script is
// used up, a wait for the next byte throws ScriptEnded instead of blocking.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_decoder.h"

namespace quorvel {

struct ScriptEnded {};

class ScriptedKeyInput : public KeyInput {
 public:
  explicit ScriptedKeyInput(std::vector<std::string> bursts) : bursts_(std::move(bursts)) {}

  unsigned char nextByte() override {
    while (burst_ < bursts_.size() && offset_ == bursts_[burst_].size()) {
      ++burst_;
      offset_ = 0;
    }
    if (burst_ == bursts_.size()) throw ScriptEnded{};
    return static_cast<unsigned char>(bursts_[burst_][offset_++]);
  }

  std::optional<unsigned char> followingByte() override {
    const std::optional<unsigned char> byte = arrivedByte();
    if (!byte) ++delaysWaitedOut_;
    return byte;
  }

  std::optional<unsigned char> arrivedByte() override {
    if (burst_ == bursts_.size() || offset_ == bursts_[burst_].size()) return std::nullopt;
    return static_cast<unsigned char>(bursts_[burst_][offset_++]);
  }

  // How often the escape delay passed with nothing coming.
  int delaysWaitedOut() const { return delaysWaitedOut_; }

  // Every byte of the script has been taken.
  bool usedUp() const {
    for (size_t burst = burst_; burst < bursts_.size(); ++burst) {
      if ((burst == burst_ ? offset_ : 0) < bursts_[burst].size()) return false;
    }
    return true;
  }

 private:
  std::vector<std::string> bursts_;
  size_t burst_ = 0;
  size_t offset_ = 0;
  int delaysWaitedOut_ = 0;
};

// Every key event the decoder makes of the script, to its end.
inline std::vector<KeyEvent> decodeAll(KeyDecoder& decoder, ScriptedKeyInput& input) {
  std::vector<KeyEvent> events;
  try {
    for (;;) events.push_back(decoder.decode(input));
  } catch (const ScriptEnded&) {
  }
  return events;
}

}  // namespace quorvel
