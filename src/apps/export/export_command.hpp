#pragma once
// `tesorivo export FILE`: the drive's book taken out to a file, for a backup or another computer, as
// it is or as UTF-8 text for an editor or a spreadsheet.
#include <filesystem>
#include <optional>
#include <string>

#include "machine/exit_status.hpp"

namespace tesorivo {

// The help, in the user's language, and the line of the program's own help that mentions the command.
std::string exportUsage();
std::string exportMention();

// Runs the command with its arguments, argv[0] being "export". defaultDrive is the host folder of
// drive C: when no --drive-c is given (none: the host has no home folder). The book is only read and
// not claimed, as the report reads it. The exit status: Done; Fatal when the book cannot be read;
// HostError for a usage error or a FILE that cannot be written.
ExitStatus runExportCommand(int argc, char** argv, const std::optional<std::filesystem::path>& defaultDrive);

}  // namespace tesorivo
