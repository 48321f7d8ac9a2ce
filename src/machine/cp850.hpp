#pragma once
#include <cstdint>
#include <optional>

namespace tesorivo {

// The PC's glyph for each code: codes 1-31 and 127 as the symbols the PC shows, never as control
// characters; 0 and 255 as a space and a no-break space.
char32_t cp850ToUnicode(std::uint8_t code);
// The CP850 code for a Unicode character (the inverse of the table above), if CP850 has it.
std::optional<std::uint8_t> unicodeToCp850(char32_t character);

}  // namespace tesorivo
