#pragma once
#include <cstdint>
#include <optional>

namespace tesorivo {

// The screen's code page: CP850, or CP858, which is CP850 with the euro sign at 0xD5 in place of the
// dotless i.
enum class CodePage : std::uint8_t { Cp850, Cp858 };
inline constexpr std::uint8_t kEuroSignCode = 0xD5;

// The PC's glyph for each code: codes 1-31 and 127 as the symbols the PC shows, never as control
// characters; 0 and 255 as a space and a no-break space.
char32_t cp850ToUnicode(std::uint8_t code);
// The glyph of a code in either code page.
char32_t pcCharToUnicode(std::uint8_t code, CodePage page);
// The CP850 code for a Unicode character (the inverse of the table above), if CP850 has it.
std::optional<std::uint8_t> unicodeToCp850(char32_t character);

}  // namespace tesorivo
