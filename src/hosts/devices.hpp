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

// What the terminal draws the screen with: the terminal's own choice (auto), one of the three ways
// terminals draw pixels, or character cells (symbols).
enum class TerminalPixels { Auto, Sixel, Kitty, Iterm, Symbols };

struct TerminalOptions {
  TerminalPixels pixels = TerminalPixels::Auto;
};

// Each returns nullptr and says why when it cannot run here (no display, not a terminal).
std::unique_ptr<Device> makeWindowDevice(const WindowOptions& options, std::string& whyNot);
std::unique_ptr<Device> makeTerminalDevice(const TerminalOptions& options, std::string& whyNot);

// The two above, as the displays' module gives them (kDisplayModuleName, entry kDisplayModuleEntry):
// the executable loads it only when the program is to be shown.
struct DisplayModule {
  std::unique_ptr<Device> (*window)(const WindowOptions& options, std::string& whyNot);
  std::unique_ptr<Device> (*terminal)(const TerminalOptions& options, std::string& whyNot);
};
inline constexpr const char* kDisplayModuleName = "tesorivo-display.so";
inline constexpr const char* kDisplayModuleEntry = "tesorivo_display_module";

// Loads the displays' module from beside the executable (the install tree's library folder for it,
// then the executable's own folder, where a build leaves it): nullptr, and why not, when it cannot.
const DisplayModule* loadDisplayModule(const std::filesystem::path& executable, std::string& whyNot);

}  // namespace tesorivo
