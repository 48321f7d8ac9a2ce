#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "machine/device.hpp"

namespace tesorivo {

struct WindowOptions {
  int scale = 0;                                       // 0: choose from the display's size
  std::optional<std::filesystem::path> screenshotDir;  // none: the pictures folder's tesorivo/
};

// Each returns nullptr and says why when it cannot run here (no display, not a terminal).
std::unique_ptr<Device> makeWindowDevice(const WindowOptions& options, std::string& whyNot);
std::unique_ptr<Device> makeTerminalDevice(std::string& whyNot);

}  // namespace tesorivo
