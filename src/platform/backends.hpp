#pragma once
#include <memory>
#include <string>

#include "platform/backend.hpp"

namespace tesorivo {

struct WindowOptions {
  int scale = 0;  // 0: choose from the display's size
};

// Each returns nullptr and says why when it cannot run here (no display, not a terminal).
std::unique_ptr<Backend> makeWindowBackend(const WindowOptions& options, std::string& whyNot);
std::unique_ptr<Backend> makeTerminalBackend(std::string& whyNot);

}  // namespace tesorivo
