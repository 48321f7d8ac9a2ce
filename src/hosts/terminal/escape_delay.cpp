/*
 * Parses the setting with from_chars, which skips no leading blank and takes no plus sign, so "
 * 5", "+5" and "50ms" all give the default.
 */
#include "hosts/terminal/escape_delay.hpp"

#include <charconv>
#include <cstring>

namespace tesorivo {

int escapeDelayMillis(const char* escDelay) {
  if (escDelay == nullptr) return kDefaultEscapeDelayMillis;
  const char* end = escDelay + std::strlen(escDelay);
  int value = 0;
  const auto [stop, error] = std::from_chars(escDelay, end, value);
  if (error != std::errc() || stop != end || value < 0) return kDefaultEscapeDelayMillis;
  return value;
}

}  // namespace tesorivo
