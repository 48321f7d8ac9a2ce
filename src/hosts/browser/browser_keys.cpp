#include "hosts/browser/browser_keys.hpp"

#include <array>
#include <optional>

#include "hosts/keys/pc_keys.hpp"
#include "hosts/keys/text_keys.hpp"
#include "machine/cp850_utf8.hpp"

namespace tesorivo {

namespace {

struct NamedKey {
  std::string_view name;
  PressedKey key;
};

constexpr std::array<NamedKey, 24> kNamedKeys{{
    {"ArrowUp", {PressedKey::Pc, PcKey::Up, 0}},     {"ArrowDown", {PressedKey::Pc, PcKey::Down, 0}},
    {"ArrowLeft", {PressedKey::Pc, PcKey::Left, 0}}, {"ArrowRight", {PressedKey::Pc, PcKey::Right, 0}},
    {"Home", {PressedKey::Pc, PcKey::Home, 0}},      {"End", {PressedKey::Pc, PcKey::End, 0}},
    {"PageUp", {PressedKey::Pc, PcKey::PageUp, 0}},  {"PageDown", {PressedKey::Pc, PcKey::PageDown, 0}},
    {"Insert", {PressedKey::Pc, PcKey::Insert, 0}},  {"Delete", {PressedKey::Pc, PcKey::Delete, 0}},
    {"Tab", {PressedKey::Pc, PcKey::Tab, 0}},        {"F1", {PressedKey::Pc, PcKey::F1, 0}},
    {"F2", {PressedKey::Pc, PcKey::F2, 0}},          {"F3", {PressedKey::Pc, PcKey::F3, 0}},
    {"F4", {PressedKey::Pc, PcKey::F4, 0}},          {"F5", {PressedKey::Pc, PcKey::F5, 0}},
    {"F6", {PressedKey::Pc, PcKey::F6, 0}},          {"F7", {PressedKey::Pc, PcKey::F7, 0}},
    {"F8", {PressedKey::Pc, PcKey::F8, 0}},          {"F9", {PressedKey::Pc, PcKey::F9, 0}},
    {"F10", {PressedKey::Pc, PcKey::F10, 0}},        {"Enter", {PressedKey::Enter, PcKey::Tab, 0}},
    {"Escape", {PressedKey::Escape, PcKey::Tab, 0}}, {"Backspace", {PressedKey::Backspace, PcKey::Tab, 0}},
}};

// The unshifted ASCII character on the physical key, for Ctrl and Alt combinations: the layout's
// own letter where it is one, else the key's place ("KeyQ", "Digit2", "BracketLeft").
char characterOnKey(std::string_view key, std::string_view code) {
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  }
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
  if (code == "BracketLeft") return '[';
  if (code == "BracketRight") return ']';
  if (code == "Backslash") return '\\';
  if (code == "Minus") return '-';
  return 0;
}

// One character of text, not a key's name ("a" and "à" are, "Enter" is not).
bool isOneCharacter(std::string_view key) {
  char32_t character = 0;
  std::size_t length = 0;
  return !key.empty() && decodeUtf8(key, 0, character, length) && length == key.size();
}

}  // namespace

BrowserKeyPress mapBrowserKeyDown(const BrowserKeyEvent& event) {
  // A dead key or an input method composes the character: it comes as the page's text input.
  if (event.composing || event.key == "Dead" || event.key == "Process" || event.key == "Unidentified")
    return {};
  if (event.meta) return {};
  // On some systems AltGr is Ctrl and Alt together; either way it types characters.
  const bool altGraph = event.altGraph || (event.ctrl && event.alt);
  const PressModifiers held{event.shift, event.ctrl && !altGraph, event.alt && !altGraph,
                            event.alt && !altGraph};

  for (const NamedKey& named : kNamedKeys) {
    if (event.key != named.name) continue;
    if (named.key.kind == PressedKey::Enter && held.alt) return {BrowserKeyPress::ToggleFullscreen, {}};
    return {BrowserKeyPress::PushKey, pressedKeyText(named.key, held)};
  }
  if (!isOneCharacter(event.key)) return {};

  if (held.ctrl || held.alt) {
    const char c = characterOnKey(event.key, event.code);
    KeyText key = c != 0 ? pressedKeyText({PressedKey::Character, PcKey::Tab, c}, held) : KeyText{};
    // Ctrl and Alt with a key the PC gives nothing for stay the browser's.
    if (key.empty()) return {};
    return {BrowserKeyPress::PushKey, std::move(key)};
  }
  KeyboardQueue typed;
  pushTextInput(event.key, typed);
  return {BrowserKeyPress::PushKey, typed.take()};
}

}  // namespace tesorivo
