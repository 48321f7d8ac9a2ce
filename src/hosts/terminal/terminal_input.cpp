#include "hosts/terminal/terminal_input.hpp"

#include <array>
#include <optional>

#include "hosts/keys/pc_keys.hpp"
#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"

namespace tesorivo {

namespace {

constexpr char kEscByte = '\x1b';

InputStep keyStep(std::size_t consumed, KeyText key) {
  return {InputStep::Key, consumed, std::move(key), {}};
}
InputStep skipped(std::size_t consumed) { return {InputStep::Skipped, consumed, {}, {}}; }
InputStep needMore() { return {InputStep::NeedMore, 0, {}, {}}; }
InputStep loneEsc() { return keyStep(1, key::character(key::kEsc)); }

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
KeyModifiers modifiersOf(int parameter) {
  if (parameter < 2) return {};
  // Parameter 6 gives bits 5, which is shift (1) and ctrl (4). The mask 10 takes alt (2) and meta
  // (8) as the same key.
  const int bits = parameter - 1;
  return {(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

std::optional<PcKey> letterKey(char final) {
  switch (final) {
    case 'A':
      return PcKey::Up;
    case 'B':
      return PcKey::Down;
    case 'C':
      return PcKey::Right;
    case 'D':
      return PcKey::Left;
    case 'H':
      return PcKey::Home;
    case 'F':
      return PcKey::End;
    case 'P':
      return PcKey::F1;
    case 'Q':
      return PcKey::F2;
    case 'R':
      return PcKey::F3;
    case 'S':
      return PcKey::F4;
    default:
      return std::nullopt;
  }
}

// The numbers of "ESC [ n ~" (VT220, rxvt, the Linux console, tmux).
std::optional<PcKey> tildeKey(int number) {
  // The function key numbers have gaps at 16 and 22, so they cannot be computed from the key's
  // position.
  switch (number) {
    case 1:
    case 7:
      return PcKey::Home;
    case 2:
      return PcKey::Insert;
    case 3:
      return PcKey::Delete;
    case 4:
    case 8:
      return PcKey::End;
    case 5:
      return PcKey::PageUp;
    case 6:
      return PcKey::PageDown;
    case 11:
      return PcKey::F1;
    case 12:
      return PcKey::F2;
    case 13:
      return PcKey::F3;
    case 14:
      return PcKey::F4;
    case 15:
      return PcKey::F5;
    case 17:
      return PcKey::F6;
    case 18:
      return PcKey::F7;
    case 19:
      return PcKey::F8;
    case 20:
      return PcKey::F9;
    case 21:
      return PcKey::F10;
    case 23:
      return PcKey::F11;
    case 24:
      return PcKey::F12;
    default:
      return std::nullopt;
  }
}

InputStep reportStep(std::size_t consumed, const TerminalReport& report) {
  return {InputStep::Report, consumed, {}, report};
}

// The Linux console's F1 to F5: ESC [ [ A .. E.
InputStep linuxFunctionKey(std::string_view bytes, bool nothingFollows) {
  if (bytes.size() < 4) return nothingFollows ? loneEsc() : needMore();
  const char final = bytes[3];
  if (final >= 'A' && final <= 'E') {
    return keyStep(4, pcKeyText(static_cast<PcKey>(static_cast<int>(PcKey::F1) + (final - 'A')), {}));
  }
  return skipped(4);
}

// A control sequence's parts after ESC [: its numeric parameters (replies such as the device
// attributes carry a dozen; keys at most two), its private marker (such sequences are replies, never
// keys), and where its final byte stands (0 while it has not come).
struct CsiParts {
  static constexpr int kMaxParameters = 16;
  std::array<int, kMaxParameters> parameters{};
  int count = 0;
  char marker = 0;
  std::size_t finalAt = 0;
  bool broken = false;  // a control byte inside: this was no sequence
};

CsiParts readCsi(std::string_view bytes) {
  CsiParts parts;
  bool digits = false;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= '0' && b <= '9') {
      if (parts.count < CsiParts::kMaxParameters) {
        int& parameter = parts.parameters[static_cast<std::size_t>(parts.count)];
        parameter = std::min(parameter * 10 + (b - '0'), 100000);
      }
      digits = true;
    } else if (b == ';' || b == ':') {
      ++parts.count;
      digits = false;
    } else if (b >= 0x3C && b <= 0x3F) {
      parts.marker = static_cast<char>(b);
    } else if (b >= 0x20 && b <= 0x2F) {
      // intermediates
    } else if (b >= 0x40 && b <= 0x7E) {
      if (digits || parts.count > 0) ++parts.count;
      parts.count = std::min(parts.count, CsiParts::kMaxParameters);
      parts.finalAt = i;
      return parts;
    } else {
      parts.broken = true;
      return parts;
    }
  }
  return parts;
}

// Whether a complete sequence is a reply: a private marker, a window report (CSI ... t), or a cursor
// report on a row below the first (a row of 1 is xterm's modified F3).
bool isReply(char final, const CsiParts& parts) {
  return parts.marker != 0 || final == 't' || (final == 'R' && parts.count == 2 && parts.parameters[0] > 1);
}

// The replies the host asks for, as they come: those of another kind, or of a form not known, are
// skipped.
InputStep csiReply(char final, const CsiParts& parts, std::size_t length) {
  const auto& p = parts.parameters;
  TerminalReport report;
  if (parts.marker == '?' && final == 'c') {
    report.kind = TerminalReport::DeviceAttributes;
    for (int i = 1; i < parts.count; ++i) report.sixel = report.sixel || p[static_cast<std::size_t>(i)] == 4;
    return reportStep(length, report);
  }
  if (parts.marker == '?' && final == 'S' && parts.count >= 3) {
    report.kind = TerminalReport::GraphicsAttribute;
    report.item = p[0];
    report.status = p[1];
    report.value = p[2];
    report.value2 = parts.count >= 4 ? p[3] : 0;
    return reportStep(length, report);
  }
  if (parts.marker == 0 && final == 'R' && parts.count == 2) {
    report.kind = TerminalReport::CursorPosition;
    report.row = p[0];
    report.column = p[1];
    return reportStep(length, report);
  }
  if (parts.marker == 0 && final == 't' && parts.count == 3 && p[0] == 4) {
    report.kind = TerminalReport::TextAreaPixels;
    report.heightPixels = p[1];
    report.widthPixels = p[2];
    return reportStep(length, report);
  }
  return skipped(length);
}

// The key of a complete sequence `length` bytes long, by its final byte.
InputStep csiKey(char final, const CsiParts& parts, std::size_t length) {
  const int first = parts.count >= 1 ? parts.parameters[0] : 0;
  const KeyModifiers modifiers = modifiersOf(parts.count >= 2 ? parts.parameters[1] : 0);
  if (const auto pc = letterKey(final)) {
    // Only a first parameter of 1 (or none) names the plain key; "ESC [ 2 ; 5 R" style is something else.
    if (parts.count >= 1 && first != 1) return skipped(length);
    return keyStep(length, pcKeyText(*pc, modifiers));
  }
  switch (final) {
    case 'Z':
      return keyStep(length, pcKeyText(PcKey::Tab, {true, false, false}));
    case 'a':
      return keyStep(length, pcKeyText(PcKey::Up, {true, false, false}));  // rxvt Shift+arrows
    case 'b':
      return keyStep(length, pcKeyText(PcKey::Down, {true, false, false}));
    case 'c':
      return keyStep(length, pcKeyText(PcKey::Right, {true, false, false}));
    case 'd':
      return keyStep(length, pcKeyText(PcKey::Left, {true, false, false}));
    case '~':
    case '^':    // rxvt: Ctrl
    case '$':    // rxvt: Shift
    case '@': {  // rxvt: Ctrl+Shift
      const auto pc = tildeKey(first);
      if (!pc) return skipped(length);
      KeyModifiers held = modifiers;
      if (final == '^' || final == '@') held.ctrl = true;
      if (final == '$' || final == '@') held.shift = true;
      return keyStep(length, pcKeyText(*pc, held));
    }
    default:
      return skipped(length);
  }
}

InputStep csiSequence(std::string_view bytes, bool nothingFollows) {
  // bytes starts with ESC [
  if (bytes.size() < 3) return nothingFollows ? loneEsc() : needMore();
  if (bytes[2] == '[') return linuxFunctionKey(bytes, nothingFollows);
  const CsiParts parts = readCsi(bytes);
  if (parts.broken) return loneEsc();
  if (parts.finalAt == 0) return nothingFollows ? loneEsc() : needMore();
  const std::size_t length = parts.finalAt + 1;
  const char final = bytes[parts.finalAt];
  if (isReply(final, parts)) return csiReply(final, parts, length);
  return csiKey(final, parts, length);
}

// ESC _ G keys ; message ESC \ (or BEL): the kitty graphics protocol's answer, "OK" or an error.
InputStep kittyReply(std::string_view bytes, bool nothingFollows) {
  constexpr std::size_t kLongestReply = 4096;
  std::size_t end = 3;
  while (end < bytes.size() && bytes[end] != '\a' && bytes[end] != kEscByte) ++end;
  const bool cut = end >= bytes.size() || (bytes[end] == kEscByte && end + 1 >= bytes.size());
  if (cut) {
    // Wait for the rest; once nothing follows, what came is dropped, never typed.
    if (!nothingFollows && bytes.size() < kLongestReply) return needMore();
    return skipped(bytes.size());
  }
  // An ESC that starts no ST ends a broken reply, and starts whatever follows it.
  if (bytes[end] == kEscByte && bytes[end + 1] != '\\') return skipped(end);
  TerminalReport report;
  report.kind = TerminalReport::KittyGraphics;
  const std::string_view body = bytes.substr(3, end - 3);
  const std::size_t semicolon = body.find(';');
  report.ok = semicolon != std::string_view::npos && body.substr(semicolon + 1, 2) == "OK";
  return reportStep(bytes[end] == kEscByte ? end + 2 : end + 1, report);
}

InputStep ss3Sequence(std::string_view bytes, bool nothingFollows) {
  // bytes starts with ESC O
  if (bytes.size() < 3) return nothingFollows ? loneEsc() : needMore();
  char final = bytes[2];
  std::size_t length = 3;
  KeyModifiers modifiers;
  // The digit is the same modifier parameter as in the Esc [ form: 5 means ctrl. It makes the
  // sequence one byte longer, so the final byte has to be awaited again.
  if (final >= '1' && final <= '9') {  // old xterm: ESC O 5 C
    if (bytes.size() < 4) return nothingFollows ? loneEsc() : needMore();
    modifiers = modifiersOf(final - '0');
    final = bytes[3];
    length = 4;
  }
  if (const auto pc = letterKey(final)) return keyStep(length, pcKeyText(*pc, modifiers));
  switch (final) {
    case 'a':
      return keyStep(length, pcKeyText(PcKey::Up, {false, true, false}));  // rxvt Ctrl+arrows
    case 'b':
      return keyStep(length, pcKeyText(PcKey::Down, {false, true, false}));
    case 'c':
      return keyStep(length, pcKeyText(PcKey::Right, {false, true, false}));
    case 'd':
      return keyStep(length, pcKeyText(PcKey::Left, {false, true, false}));
    case 'M':
      return keyStep(length, key::character(key::kEnter));  // keypad Enter
    case 'j':
      return keyStep(length, key::character('*'));
    case 'k':
      return keyStep(length, key::character('+'));
    case 'l':
      return keyStep(length, key::character(','));
    case 'm':
      return keyStep(length, key::character('-'));
    case 'n':
      return keyStep(length, key::character('.'));
    case 'o':
      return keyStep(length, key::character('/'));
    default:
      break;
  }
  // The keypad digits in application mode: 'p' is 0 and 'y' is 9, so 'u' gives '5'.
  if (final >= 'p' && final <= 'y')
    return keyStep(length, key::character(static_cast<std::uint8_t>('0' + (final - 'p'))));
  return skipped(length);
}

InputStep characterStep(char32_t cp, std::size_t consumed) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return skipped(consumed);
  const std::optional<std::uint8_t> code = unicodeToCp850(cp);
  // The code is checked as well as the character, because a code below 32 handed on would be taken
  // for a control key such as Enter. Characters the code page lacks are dropped without a key.
  if (!code || *code < 32 || *code == 127) return skipped(consumed);
  return keyStep(consumed, key::character(*code));
}

// Whether the bytes are the start of a UTF-8 sequence that more bytes could still complete.
bool incompleteUtf8(std::string_view bytes) {
  // Needs at least one byte. The leading one bits of the first give the length: 0xE2 announces
  // three bytes, so E2 82 alone is incomplete.
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length;
  if ((first & 0xE0) == 0xC0) {
    length = 2;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4;
  } else {
    return false;
  }
  // With all the announced bytes present, waiting for more cannot help.
  if (bytes.size() >= length) return false;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if ((static_cast<std::uint8_t>(bytes[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

}  // namespace

InputStep decodeTerminalInput(std::string_view bytes, bool nothingFollows) {
  if (bytes.empty()) return nothingFollows ? skipped(0) : needMore();
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 == kEscByte) {
    if (bytes.size() == 1) return nothingFollows ? loneEsc() : needMore();
    const char b1 = bytes[1];
    if (b1 == '[') return csiSequence(bytes, nothingFollows);
    if (b1 == 'O') return ss3Sequence(bytes, nothingFollows);
    if (b1 == '_') {
      if (bytes.size() == 2 && !nothingFollows) return needMore();
      if (bytes.size() > 2 && bytes[2] == 'G') return kittyReply(bytes, nothingFollows);
    }
    const KeyText alt = altCharacterKey(b1);  // meta sends Esc: Alt+letter, Alt+digit
    if (!alt.empty()) return keyStep(2, alt);
    return loneEsc();
  }
  if (b0 == 0x7F || b0 == 0x08) return keyStep(1, key::character(key::kBackspace));
  if (b0 == 0x00) return keyStep(1, key::extended(3));   // Ctrl+Space / Ctrl+@, as the PC's Ctrl+2
  if (b0 < 0x20) return keyStep(1, key::character(b0));  // Enter, Tab, Ctrl+letters
  if (b0 < 0x80) return keyStep(1, key::character(b0));
  char32_t character = 0;
  std::size_t length = 1;
  if (decodeUtf8(bytes, 0, character, length)) return characterStep(character, length);
  if (!nothingFollows && incompleteUtf8(bytes)) return needMore();
  // Not UTF-8: a terminal set to Latin-1 sends à as one byte.
  return characterStep(b0, 1);
}

}  // namespace tesorivo
