// Writes the page's module of the codes and names it shares with the wasm, from the C++ table, so
// that both sides read them from one declaration.
//   boundary_module OUTPUT.js
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "hosts/browser/page_boundary.hpp"

namespace {

using namespace tesorivo::page;

// Entries of one group stand together in the table: each group becomes one frozen object.
template <class Entry, class Value>
std::string groups(std::span<const Entry> entries, Value value) {
  std::string out;
  std::string_view open;
  for (const Entry& entry : entries) {
    if (entry.group != open) {
      if (!open.empty()) out += "});\n";
      open = entry.group;
      out += "export const " + std::string(open) + " = Object.freeze({\n";
    }
    out += "  " + std::string(entry.name) + ": " + value(entry) + ",\n";
  }
  if (!open.empty()) out += "});\n";
  return out;
}

// The names are plain text of the page's own: nothing in them needs escaping but a quote.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: boundary_module OUTPUT.js\n");
    return 2;
  }
  std::string module =
      "// Written by the build from src/hosts/browser/page_boundary.hpp: the codes and names the page and\n"
      "// the wasm share. Change them there.\n";
  module += groups<BoundaryCode>(kBoundaryCodes,
                                 [](const BoundaryCode& code) { return std::to_string(code.value); });
  module += groups<BoundaryName>(kBoundaryNames, [](const BoundaryName& name) { return quoted(name.text); });
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(module.data(), 1, module.size(), out) == module.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
