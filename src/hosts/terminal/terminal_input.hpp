#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/keyboard.hpp"

namespace tesorivo {

// A terminal's answer to a question the host asked it: never a key.
struct TerminalReport {
  enum Kind {
    DeviceAttributes,   // CSI ? class ; attribute... c (Primary Device Attributes)
    TextAreaPixels,     // CSI 4 ; height ; width t (the answer to CSI 14 t)
    GraphicsAttribute,  // CSI ? item ; status ; value... S (XTSMGRAPHICS)
    KittyGraphics,      // ESC _ G ... ; OK or an error ESC \ (the kitty graphics protocol)
    CursorPosition,     // CSI row ; column R with a row above 1 (a row of 1 is xterm's modified F3)
  } kind = DeviceAttributes;
  bool sixel = false;  // DeviceAttributes: 4 among the attributes
  int heightPixels = 0;
  int widthPixels = 0;
  int item = 0;  // GraphicsAttribute: 1 the colour registers, 2 the largest sixel image
  int status = -1;
  int value = 0;    // the registers, or the image's width
  int value2 = 0;   // the image's height
  bool ok = false;  // KittyGraphics
  int row = 0;      // CursorPosition
  int column = 0;
};

// One step of reading the bytes a terminal sends for keys.
struct InputStep {
  enum Status {
    Key,       // `key` is the key text of the first `consumed` bytes
    Skipped,   // the first `consumed` bytes mean no PC key (an unknown sequence, a character CP850 lacks)
    NeedMore,  // the bytes may be the start of a longer sequence: wait for more, or for the timeout
    Report,    // the first `consumed` bytes are the terminal's `report`
  } status = Skipped;
  std::size_t consumed = 0;
  KeyText key;
  TerminalReport report;
};

// Decodes the key at the front of `bytes` (UTF-8 characters mapped to CP850, and the escape
// sequences of xterm, VT220, rxvt, the Linux console and tmux/screen), or the terminal's report
// there; replies of other kinds are skipped. With `nothingFollows` the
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
