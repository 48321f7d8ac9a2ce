#pragma once
// `tesorivo report`: the ranking at a usage profile and where each account wins, from the book and
// the program's own model, without a screen or a keyboard. The book is only read, and the drive is
// not claimed, so a report can be made while the program runs on the same book: its saves replace
// the file in one step, so a report reads either the old book or the new one.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "machine/exit_status.hpp"

namespace tesorivo {

// Runs the command with its arguments, argv[0] being "report": the report goes to out (or to the
// file of --output, or to out again for --output=-), errors to standard error; --book=- reads
// standard input. No output is written in the place of the book it reads or of one a run holds. defaultDrive
// is the host folder of drive C: when no --drive-c is given (none: the host has no home folder). The exit
// status: Done; Fatal when the book cannot be read (its fatal error line said); HostError for a usage
// error or an output that cannot be written.
ExitStatus runReportCommand(int argc, char** argv, std::FILE* out,
                            const std::optional<std::filesystem::path>& defaultDrive);

}  // namespace tesorivo
