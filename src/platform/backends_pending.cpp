// Placeholder until the window and terminal backends land; removed with them.
#include "platform/backends.hpp"

namespace tesorivo {

std::unique_ptr<Backend> makeWindowBackend(const WindowOptions&, std::string& whyNot) {
  whyNot = "the window display is not built yet";
  return nullptr;
}

std::unique_ptr<Backend> makeTerminalBackend(std::string& whyNot) {
  whyNot = "the terminal display is not built yet";
  return nullptr;
}

}  // namespace tesorivo
