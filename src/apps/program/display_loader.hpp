#pragma once
// The displays the executable shows the program on: the window or the terminal, from the displays'
// module, loaded only when the program is to be shown.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/display/display_module.hpp"
#include "machine/device.hpp"

namespace tesorivo {

// The displays' module as the build made it: its size and its SHA-256. A file that differs is a
// damaged or a foreign module, which loading could crash the program with.
struct ModuleSeal {
  std::uintmax_t size;
  std::array<std::uint8_t, 32> digest;
};
// The seal of the module built with this executable (made by the build, cmake/module_seal.cmake).
extern const ModuleSeal kDisplayModuleSeal;

// Loads the displays' module from beside the executable (the install tree's library folder for it,
// then the executable's own folder, where a build leaves it), once its size and digest are the
// seal's and its entry is this program's: nullptr, and why not, when it cannot.
const DisplayModule* loadDisplayModule(const std::filesystem::path& executable, const ModuleSeal& seal,
                                       std::string& whyNot);

// The display asked for ("window", "terminal"; empty: a window on a desktop, else the terminal);
// nullptr, with the reason said, when none can run.
std::unique_ptr<Device> openDisplay(const std::filesystem::path& executable, const ModuleSeal& seal,
                                    const std::string& display, const WindowOptions& window,
                                    const TerminalOptions& terminal);

}  // namespace tesorivo
