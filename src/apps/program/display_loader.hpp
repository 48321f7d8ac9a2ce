#pragma once
// The displays the executable shows the program on: the window or the terminal, from the displays'
// module, loaded only when the program is to be shown.
#include <filesystem>
#include <memory>
#include <string>

#include "apps/display/display_module.hpp"
#include "machine/device.hpp"

namespace tesorivo {

// Loads the displays' module from beside the executable (the install tree's library folder for it,
// then the executable's own folder, where a build leaves it): nullptr, and why not, when it cannot.
const DisplayModule* loadDisplayModule(const std::filesystem::path& executable, std::string& whyNot);

// The display asked for ("window", "terminal"; empty: a window on a desktop, else the terminal);
// nullptr, with the reason said, when none can run.
std::unique_ptr<Device> openDisplay(const std::filesystem::path& executable, const std::string& display,
                                    const WindowOptions& window, const TerminalOptions& terminal);

}  // namespace tesorivo
