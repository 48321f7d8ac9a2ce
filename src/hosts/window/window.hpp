#pragma once
// The window as the displays' module offers it, without SDL's headers.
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

// The window device, open; nullptr, and why not, when no window can be opened here.
std::unique_ptr<Device> makeWindowDevice(const WindowOptions& options, std::string& whyNot);

}  // namespace tesorivo
