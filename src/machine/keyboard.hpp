#pragma once
#include <cstdint>
#include <deque>
#include <string>

namespace tesorivo {

// A key text: one character for a key that makes one, or code 0 and the PC scan code for one that
// does not (Up is "\0H", scan code 72). The empty text means no key.
using KeyText = std::string;

namespace key {
inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;
// Control characters the line editor takes.
inline constexpr char kCtrlB = 2, kCtrlC = 3, kCtrlE = 5, kCtrlF = 6, kCtrlK = 11, kCtrlR = 18, kCtrlU = 21;
// Scan codes of the keys without a character.
inline constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79,
                              kPageUp = 73, kPageDown = 81, kIns = 82, kDel = 83, kF1 = 59, kF10 = 68,
                              kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117;
inline KeyText character(std::uint8_t code) { return KeyText(1, static_cast<char>(code)); }
inline KeyText extended(std::uint8_t scanCode) {
  KeyText text(2, '\0');
  text[1] = static_cast<char>(scanCode);
  return text;
}
}  // namespace key

// The BIOS keyboard queue, without its 15-key limit: no key is ever dropped.
class KeyboardQueue {
 public:
  void push(KeyText key) {
    keys_.push_back(std::move(key));
    ++pressed_;
  }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  KeyText take() {
    if (keys_.empty()) return {};
    KeyText key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  // Counts every key ever pushed, so a pause can tell a key pressed during it from one waiting.
  std::uint64_t pressedCount() const { return pressed_; }

 private:
  std::deque<KeyText> keys_;
  std::uint64_t pressed_ = 0;
};

}  // namespace tesorivo
