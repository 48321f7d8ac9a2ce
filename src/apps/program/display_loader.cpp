#include "apps/program/display_loader.hpp"

#include <dlfcn.h>
#include <nettle/sha2.h>

#include <cstdlib>
#include <system_error>

#include "hosts/common/texts.hpp"
#include "hosts/files/posix_files.hpp"

// From the build: the module's folder as seen from the bin folder.
#ifndef TESORIVO_MODULE_FROM_BIN
#define TESORIVO_MODULE_FROM_BIN "../lib/tesorivo"
#endif

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

// Whether the file at place is the module the seal describes: its size first, so that a file cut
// short is never mapped, then its digest.
bool sealed(const fs::path& place, const ModuleSeal& seal) {
  std::error_code ec;
  if (fs::file_size(place, ec) != seal.size || ec) return false;
  std::string bytes;
  if (readHostFile(place.string(), bytes, static_cast<std::size_t>(seal.size)) != nullptr) return false;
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  return digest == seal.digest;
}

// Whether the entry is the one this executable speaks to.
bool ours(const DisplayModule* entry) {
  return entry != nullptr && entry->mark == kDisplayModuleMark && entry->version == kDisplayModuleVersion &&
         entry->window != nullptr && entry->terminal != nullptr;
}

}  // namespace

const DisplayModule* loadDisplayModule(const fs::path& executable, const ModuleSeal& seal,
                                       std::string& whyNot) {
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
    if (!sealed(place, seal)) {
      whyNot = fill(tr("the displays' module {1} is damaged or is not the one built with this program (its "
                       "size or its digest differs): install Tesorivo again"),
                    {place.string()});
      return nullptr;
    }
    // Its symbols stay its own; what it needs of the program it takes from the executable.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* error = dlerror();
      whyNot =
          fill(tr("the displays' module cannot be loaded: {1}"), {error != nullptr ? error : place.string()});
      return nullptr;
    }
    const auto* entry = static_cast<const DisplayModule*>(dlsym(module, kDisplayModuleEntry));
    if (!ours(entry)) {
      whyNot = fill(tr("{1} is not the displays' module of this program"), {place.string()});
      return nullptr;
    }
    loaded = entry;
    return loaded;
  }
  whyNot = fill(tr("the displays' module is missing (looked for {1})"), {tried});
  return nullptr;
}

namespace {

bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Why no display could run, said as the choice was made.
void sayWhyNone(const std::string& display, const std::string& whyNotWindow,
                const std::string& whyNotTerminal) {
  if (display == "window") {
    complain(fill(tr("cannot open a window: {1}"), {whyNotWindow}));
  } else if (display == "terminal") {
    complain(fill(tr("cannot use the terminal: {1}"), {whyNotTerminal}));
  } else {
    complain(fill(tr("no display to run on (window: {1}; terminal: {2}). Use --display=headless with "
                     "--keys=FILE to run without one."),
                  {whyNotWindow, whyNotTerminal}));
  }
}

}  // namespace

std::unique_ptr<Device> openDisplay(const fs::path& executable, const ModuleSeal& seal,
                                    const std::string& display, const WindowOptions& window,
                                    const TerminalOptions& terminal) {
  std::string whyNoModule;
  const DisplayModule* displays = loadDisplayModule(executable, seal, whyNoModule);
  if (displays == nullptr) {
    complain(whyNoModule);
    return nullptr;
  }
  const bool choose = display.empty();
  std::unique_ptr<Device> device;
  std::string whyNotWindow;
  std::string whyNotTerminal;
  if (display == "window" || (choose && (set("DISPLAY") || set("WAYLAND_DISPLAY")))) {
    device = displays->window(window, whyNotWindow);
  } else if (choose) {
    whyNotWindow = tr("neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  // The terminal device refuses, with its reason, when standard input and output are not both one.
  if (!device && (display == "terminal" || choose)) device = displays->terminal(terminal, whyNotTerminal);
  if (!device) sayWhyNone(display, whyNotWindow, whyNotTerminal);
  return device;
}

}  // namespace tesorivo
