#pragma once
// How long a lone Esc waits for the rest of a key sequence.

namespace tesorivo {

// Enough for a local terminal, where a sequence arrives in one read.
inline constexpr int kDefaultEscapeDelayMillis = 50;

// The ESCDELAY variable as curses reads it: a whole number of milliseconds, 0 or more. Unset, empty,
// negative, not a whole number or too large for an int: the default.
int escapeDelayMillis(const char* escDelay);

}  // namespace tesorivo
