#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/keyboard.hpp"

namespace tesorivo {

// One step of reading the bytes a terminal sends for keys.
struct InputStep {
  enum Status {
    Key,       // `key` is the key text of the first `consumed` bytes
    Skipped,   // the first `consumed` bytes mean no PC key (an unknown sequence, a character CP850 lacks)
    NeedMore,  // the bytes may be the start of a longer sequence: wait for more, or for the timeout
  } status = Skipped;
  std::size_t consumed = 0;
  KeyText key;
};

// Decodes the key at the front of `bytes` (UTF-8 characters mapped to CP850, and the escape
// sequences of xterm, VT220, rxvt, the Linux console and tmux/screen). With `nothingFollows` the
// bytes are all there will be for now: an Esc no sequence completes is a lone Esc, and a broken
// UTF-8 start is taken as a Latin-1 byte; NeedMore is then never returned. Empty input gives
// NeedMore (or Skipped with nothing consumed when nothingFollows).
InputStep decodeTerminalInput(std::string_view bytes, bool nothingFollows);

// How much longer bytes that last grew at `arrivedMillis` wait before they are taken as they are,
// when an Esc waits `escapeDelayMillis` for the rest of a sequence.
constexpr std::int64_t pendingInputWaitLeft(std::int64_t arrivedMillis, std::int64_t nowMillis,
                                            std::int64_t escapeDelayMillis) {
  const std::int64_t left = arrivedMillis + escapeDelayMillis - nowMillis;
  return left > 0 ? left : 0;
}

}  // namespace tesorivo
