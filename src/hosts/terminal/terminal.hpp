#pragma once
// The terminal as the displays' module offers it, without the terminal's own headers.
#include <memory>
#include <string>

#include "machine/device.hpp"

namespace tesorivo {

// The terminal device in raw mode on the alternate screen; nullptr, and why not, when standard input
// and output are not both one terminal.
std::unique_ptr<Device> makeTerminalDevice(std::string& whyNot);

}  // namespace tesorivo
