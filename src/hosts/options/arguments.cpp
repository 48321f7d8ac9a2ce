/*
 * Splits a command line into flags, options with values and plain arguments, and hands each to the
 * caller's `take`, stopping at the first error text that is not empty. Names are checked here
 * against the caller's tables, values are judged by `take`.
 */
#include "hosts/options/arguments.hpp"

#include <algorithm>

#include "hosts/common/texts.hpp"

namespace tesorivo {

namespace {

bool contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// An argument that is an option itself, so never an option's value; "-5" can be a balance.
bool looksLikeOption(std::string_view arg) { return arg.substr(0, 2) == "--" || arg == "-h" || arg == "-V"; }

}  // namespace

std::string readArguments(int argc, char** argv, std::span<const std::string_view> flags,
                          std::span<const std::string_view> valued, const char* noArguments,
                          const char* unknown, const TakeArgument& take) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (contains(flags, arg)) {
      if (std::string error = take(arg, std::string()); !error.empty()) return error;
      continue;
    }
    // A null `noArguments` means that the command accepts plain arguments. They arrive with an
    // empty name, which no "--" option can have, and include single-dash words that are not among
    // the flags.
    if (arg.substr(0, 2) != "--") {
      if (noArguments != nullptr) return fill(tr(noArguments), {arg});
      if (std::string error = take("", std::string(arg)); !error.empty()) return error;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (!contains(valued, name)) return fill(tr(unknown), {name});
    std::string value;
    if (equals != std::string_view::npos) {
      value = std::string(arg.substr(equals + 1));
    } else if (i + 1 < argc && !looksLikeOption(argv[i + 1])) {
      // Steps over the value, so that the next round does not take it for a plain argument.
      value = argv[++i];
    }
    if (value.empty()) return fill(tr("{1} needs a value"), {name});
    if (std::string error = take(name, std::move(value)); !error.empty()) return error;
  }
  return {};
}

}  // namespace tesorivo
