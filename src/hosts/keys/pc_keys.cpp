#include "hosts/keys/pc_keys.hpp"

#include <array>

namespace tesorivo {

namespace {

struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

// Enhanced keyboard BIOS codes; Shift does not change the cursor keys.
constexpr std::array<ScanCodes, 23> kScanCodes{{
    {72, 72, 141, 152},    // Up
    {80, 80, 145, 160},    // Down
    {75, 75, 115, 155},    // Left
    {77, 77, 116, 157},    // Right
    {71, 71, 119, 151},    // Home
    {79, 79, 117, 159},    // End
    {73, 73, 132, 153},    // PageUp
    {81, 81, 118, 161},    // PageDown
    {82, 82, 146, 162},    // Insert
    {83, 83, 147, 163},    // Delete
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
    {0, 15, 148, 165},     // Tab (plain Tab is a character)
}};

// Scan codes of the letter keys A to Z, then of the digit keys 0 to 9 when Alt is held.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes{30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::array<std::uint8_t, 10> kAltDigitCodes{129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

}  // namespace

KeyText pcKeyText(PcKey key, KeyModifiers modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(key)];
  if (modifiers.alt) return key::extended(codes.alt);
  if (modifiers.ctrl) return key::extended(codes.ctrl);
  if (modifiers.shift) return key::extended(codes.shift);
  if (key == PcKey::Tab) return key::character(key::kTab);
  return key::extended(codes.plain);
}

KeyText altCharacterKey(char character) {
  if (character >= 'a' && character <= 'z') return key::extended(kLetterScanCodes[character - 'a']);
  if (character >= 'A' && character <= 'Z') return key::extended(kLetterScanCodes[character - 'A']);
  if (character >= '0' && character <= '9') return key::extended(kAltDigitCodes[character - '0']);
  return {};
}

KeyText pressedKeyText(PressedKey key, PressModifiers modifiers) {
  switch (key.kind) {
    case PressedKey::Pc:
      return pcKeyText(key.pc, {modifiers.shift, modifiers.ctrl, modifiers.alt});
    case PressedKey::Enter:
      return key::character(modifiers.ctrl ? 10 : key::kEnter);
    case PressedKey::Escape:
      return key::character(key::kEsc);
    case PressedKey::Backspace:
      if (modifiers.alt) return key::extended(14);
      return key::character(modifiers.ctrl ? 127 : key::kBackspace);
    case PressedKey::Character:
      break;
  }
  const char c = key.character;
  if (modifiers.ctrl && !modifiers.alt) {
    if (c >= 'a' && c <= 'z') return key::character(static_cast<std::uint8_t>(c - 'a' + 1));
    switch (c) {
      case '[':
        return key::character(27);
      case '\\':
        return key::character(28);
      case ']':
        return key::character(29);
      case '6':
        return key::character(30);
      case '-':
        return key::character(31);
      case '2':
        return key::extended(3);  // Ctrl+@, the NUL key
      default:
        return {};
    }
  }
  if (modifiers.leftAlt && !modifiers.ctrl) return altCharacterKey(c);
  return {};
}

}  // namespace tesorivo
