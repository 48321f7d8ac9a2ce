#include <dlfcn.h>

#include <system_error>

#include "hosts/devices.hpp"
#include "hosts/texts.hpp"

// From the build: the module's folder as seen from the bin folder.
#ifndef TESORIVO_MODULE_FROM_BIN
#define TESORIVO_MODULE_FROM_BIN "../lib/tesorivo"
#endif

namespace tesorivo {

namespace fs = std::filesystem;

const DisplayModule* loadDisplayModule(const fs::path& executable, std::string& whyNot) {
  static const DisplayModule* loaded = nullptr;
  if (loaded != nullptr) return loaded;
  // Never from the working folder: only from where the executable is.
  if (executable.empty()) {
    whyNot = tr("the displays' module cannot be found: where this executable is cannot be told");
    return nullptr;
  }
  const fs::path folder = executable.parent_path();
  const fs::path places[] = {(folder / TESORIVO_MODULE_FROM_BIN / kDisplayModuleName).lexically_normal(),
                             folder / kDisplayModuleName};
  std::string tried;
  for (const fs::path& place : places) {
    std::error_code ec;
    if (!fs::is_regular_file(place, ec)) {
      tried += (tried.empty() ? "" : ", ") + place.string();
      continue;
    }
    // Its symbols stay its own; what it needs of the program it takes from the executable.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* error = dlerror();
      whyNot =
          fill(tr("the displays' module cannot be loaded: {1}"), {error != nullptr ? error : place.string()});
      return nullptr;
    }
    loaded = static_cast<const DisplayModule*>(dlsym(module, kDisplayModuleEntry));
    if (loaded == nullptr) whyNot = fill(tr("{1} is not the displays' module"), {place.string()});
    return loaded;
  }
  whyNot = fill(tr("the displays' module is missing (looked for {1})"), {tried});
  return nullptr;
}

}  // namespace tesorivo
