#pragma once
// The report command's command line and help.
#include <filesystem>
#include <optional>
#include <string>

#include "text/money.hpp"

namespace tesorivo {

std::string reportUsage();
// The lines the host's own help gives the report command.
std::string reportMention();

enum class ReportFormat { Text, Csv, Json, Xlsx };

struct ReportOptions {
  std::optional<std::string> operations;
  std::optional<std::string> balance;
  std::string compare;  // empty: auto:9
  ReportFormat format = ReportFormat::Text;
  std::optional<std::filesystem::path> output;  // none, or "-": standard output
  std::optional<std::filesystem::path> map;
  std::optional<std::filesystem::path> driveC;
  std::optional<std::filesystem::path> book;  // "-": standard input
  std::optional<Currency> currency;           // none: the remembered one
  bool help = false;
};

// Whether the report goes to a file of its own rather than to standard output.
inline bool writesAFile(const ReportOptions& options) { return options.output && *options.output != "-"; }

// Reads the report's arguments, argv[0] being "report"; false, with the reason said, on an argument
// the command does not take.
bool parseReportOptions(int argc, char** argv, ReportOptions& options);

}  // namespace tesorivo
