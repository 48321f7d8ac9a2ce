/*
 * Fills a BookFileOptions from a command line that names one FILE and decides whether the command
 * can go on. readArguments hands each argument to the lambda, which stores it in the caller's
 * options or gives back an error text. What can only be judged from the whole line is checked
 * after it, and errors from both steps go out by the one path at the end.
 */
#include "hosts/options/book_file_options.hpp"

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "hosts/common/texts.hpp"
#include "hosts/options/arguments.hpp"

namespace tesorivo {

bool parseBookFileOptions(int argc, char** argv, bool takesUtf8, const BookFileWords& words,
                          BookFileOptions& options) {
  static constexpr std::array<std::string_view, 1> kValued = {"--drive-c"};
  static constexpr std::array<std::string_view, 3> kFlags = {"--help", "-h", "--utf8"};
  // The span shows readArguments only the first 2 flags when takesUtf8 is false, so --utf8 must
  // stay last in kFlags.
  const std::span<const std::string_view> flags(kFlags.data(), takesUtf8 ? 3 : 2);
  std::string error = readArguments(argc, argv, flags, kValued, nullptr, words.unknownOption,
                                    [&](std::string_view name, std::string value) -> std::string {
                                      if (name == "--help" || name == "-h") {
                                        options.help = true;
                                      } else if (name == "--utf8") {
                                        options.utf8 = true;
                                      } else if (name == "--drive-c") {
                                        options.driveC = std::filesystem::path(value);
                                      } else if (options.file) {
                                        return fill(tr(words.secondFile), {value});
                                      } else {
                                        options.file = std::filesystem::path(value);
                                      }
                                      return {};
                                    });
  // Help goes before a missing FILE: "--help" alone returns true with file unset, so a caller
  // looks at help before it uses file.
  if (error.empty() && !options.help && !options.file) error = tr(words.noFile);
  if (error.empty()) return true;
  complain(error);
  std::fputs(tr(words.tryHelp), stderr);
  return false;
}

}  // namespace tesorivo
