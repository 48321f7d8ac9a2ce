#pragma once
// The displays' module: the window and the terminal, with SDL2 and libchafa, in a library of their
// own that the executable loads only when the program is to be shown.
#include <cstdint>
#include <memory>
#include <string>

#include "hosts/terminal/terminal.hpp"
#include "hosts/window/window.hpp"
#include "machine/device.hpp"

namespace tesorivo {

// What the executable finds in the module (kDisplayModuleName, entry kDisplayModuleEntry). The mark
// and the version open the entry, so an entry of another make or of an older layout is told apart
// before any of its calls is made.
struct DisplayModule {
  std::uint32_t mark;
  std::uint32_t version;
  std::unique_ptr<Device> (*window)(const WindowOptions& options, std::string& whyNot);
  std::unique_ptr<Device> (*terminal)(const TerminalOptions& options, std::string& whyNot);
};
inline constexpr const char* kDisplayModuleName = "tesorivo-display.so";
inline constexpr const char* kDisplayModuleEntry = "tesorivo_display_module";
inline constexpr std::uint32_t kDisplayModuleMark = 0x54535256;  // "TSRV"
inline constexpr std::uint32_t kDisplayModuleVersion = 2;

}  // namespace tesorivo
