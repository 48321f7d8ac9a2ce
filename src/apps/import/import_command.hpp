#pragma once
// `tesorivo import FILE`: a book brought in from a file (a backup, another computer, an editor or a
// spreadsheet) in place of the drive's book, which is kept beside it as a copy.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "machine/exit_status.hpp"

namespace tesorivo {

// The most a file to import may hold: far more than a full book of long names, so that a device or
// a stream that never ends is refused instead of filling the memory.
inline constexpr std::size_t kImportLimitBytes = 1024 * 1024;

// The help, in the user's language, and the lines of the program's own help that mention the command.
std::string importUsage();
std::string importMention();

// Runs the command with its arguments, argv[0] being "import". defaultDrive is the host folder of
// drive C: when no --drive-c is given (none: the host has no home folder), and firstRun makes it
// when it does not exist yet, as the program's first run does (true when it made it now, with the
// sample book, which then needs no copy). The exit status: Done; Fatal when
// FILE cannot be read or is no book the program reads (nothing changed); HostError for a usage error,
// a book held by another run or one that cannot be written (nothing changed either).
ExitStatus runImportCommand(int argc, char** argv, const std::optional<std::filesystem::path>& defaultDrive,
                            const std::function<bool(const std::filesystem::path&)>& firstRun);

}  // namespace tesorivo
