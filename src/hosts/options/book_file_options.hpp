#pragma once
// The command lines of the commands that bring the book in and take it out: one FILE, the drive's
// folder and the help, and for the export its --utf8.
#include <filesystem>
#include <optional>

namespace tesorivo {

struct BookFileOptions {
  std::optional<std::filesystem::path> file;
  std::optional<std::filesystem::path> driveC;
  bool utf8 = false;
  bool help = false;
};

// The command's own usage errors, for tr: an option it does not know ({1}), a second FILE ({1}), no
// FILE, and the line that points to its help.
struct BookFileWords {
  const char* unknownOption;
  const char* secondFile;
  const char* noFile;
  const char* tryHelp;
};

// Reads the arguments after argv[0] (the command's name); --utf8 only where takesUtf8. False, with
// the usage error and the pointer to the help said, when the command cannot take them.
bool parseBookFileOptions(int argc, char** argv, bool takesUtf8, const BookFileWords& words,
                          BookFileOptions& options);

}  // namespace tesorivo
