#include "hosts/report_command.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "book/account_file.hpp"
#include "hosts/files/posix_files.hpp"
#include "hosts/options.hpp"
#include "hosts/png.hpp"
#include "machine/frame.hpp"
#include "report/report.hpp"
#include "text/errors.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

bool writeOut(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace

int runReportCommand(int argc, char** argv, std::FILE* out, const std::optional<fs::path>& defaultDrive) {
  ReportOptions options;
  ReportRequest request;
  std::string error;
  if (!parseReportOptions(argc, argv, options)) {
    std::fputs("Try 'tesorivo report --help'.\n", stderr);
    return kReportUsageError;
  }
  if (options.help) {
    return writeOut(out, std::string(kReportUsage)) ? kReportDone : kReportUsageError;
  }
  error = readReportRequest(*options.operations, *options.balance, options.compare, request);
  if (!error.empty()) {
    complain(error);
    std::fputs("Try 'tesorivo report --help'.\n", stderr);
    return kReportUsageError;
  }

  const std::optional<fs::path> driveRoot = options.driveC ? options.driveC : defaultDrive;
  if (!options.book && !driveRoot) {
    complain("no home folder to find drive C: in; give --drive-c=DIR or --book=FILE");
    return kReportUsageError;
  }
  // The book the options name, read as the program reads it.
  auto book = std::make_unique<AccountBook>();
  try {
    if (options.book) {
      // Any host file, read as the drive reads the account file and with the same error texts.
      const std::string path = options.book->string();
      std::string bytes;
      if (const char* failure = readHostFile(path, bytes)) throw FatalError{failure, path};
      readAccountBytes(bytes, *book, path);
    } else {
      PosixFiles files;
      loadAccountFile(DriveC(driveRoot->string(), files), kDataPath, *book);
    }
  } catch (const FatalError& fatal) {
    complain(fatalErrorLine(fatal));
    return kReportBookUnreadable;
  }

  auto report = std::make_unique<Report>();
  auto screen = options.map ? std::make_unique<ScreenMemory>() : nullptr;
  error = computeReport(*book, request, *report, screen.get());
  if (!error.empty()) {
    complain(error);
    return kReportUsageError;
  }
  if (options.map) {
    IndexedFrame frame;
    renderFrame(*screen, frame);
    if (const std::string why = writePng(*options.map, frame); !why.empty()) {
      complain("cannot write the map " + options.map->string() + ": " + why);
      return kReportUsageError;
    }
  }
  const std::string text = options.format == ReportFormat::Csv    ? reportCsv(*report)
                           : options.format == ReportFormat::Json ? reportJson(*report)
                                                                  : reportText(*report);
  if (!writeOut(out, text)) {
    complain("cannot write the report to its output");
    return kReportUsageError;
  }
  return kReportDone;
}

}  // namespace tesorivo
