#pragma once
// The terminal as the displays' module offers it, without the terminal's own headers.
#include <memory>
#include <string>

#include "machine/device.hpp"

namespace tesorivo {

// What the terminal draws the screen with: the terminal's own choice (auto), one of the three ways
// terminals draw pixels, or character cells (symbols).
enum class TerminalPixels { Auto, Sixel, Kitty, Iterm, Symbols };

struct TerminalOptions {
  TerminalPixels pixels = TerminalPixels::Auto;
};

// The terminal device in raw mode on the alternate screen; nullptr, and why not, when standard input
// and output are not both one terminal.
std::unique_ptr<Device> makeTerminalDevice(const TerminalOptions& options, std::string& whyNot);

}  // namespace tesorivo
