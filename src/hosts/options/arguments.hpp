#pragma once
// The command lines' common reading: a command's flags and its options, each option's value after
// "=" or as the next argument.
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tesorivo {

// Takes one flag (with an empty value) or one option with its value: the usage error, or nothing.
using TakeArgument = std::function<std::string(std::string_view name, std::string value)>;

// Hands each argument after argv[0] to `take`: the flags as they are, the options (those of `valued`)
// with their values. The usage error of the first argument that cannot be taken, or nothing.
// `noArguments` and `unknown` are the patterns (for tr, with {1}) of the errors of an argument that
// is no option and of an option the command does not know; with `noArguments` null, an argument that
// is no option goes to `take` as the value of the name "" (a command's FILE).
std::string readArguments(int argc, char** argv, std::span<const std::string_view> flags,
                          std::span<const std::string_view> valued, const char* noArguments,
                          const char* unknown, const TakeArgument& take);

}  // namespace tesorivo
