#include "apps/report/report_command.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "apps/common/book_notes.hpp"
#include "apps/common/report_request.hpp"
#include "apps/common/settings.hpp"
#include "apps/report/report_options.hpp"
#include "apps/report/report_xlsx.hpp"
#include "book/account_file.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/files/posix_files.hpp"
#include "hosts/pictures/png.hpp"
#include "machine/drive.hpp"
#include "machine/frame.hpp"
#include "report/report.hpp"
#include "text/errors.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

bool writeOut(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

void tryHelp() { std::fputs(tr("Try 'tesorivo report --help'.\n"), stderr); }

// The book from standard input, up to kMaxAccountFileBytes: false, with the reason said, when it is
// longer or cannot be read.
bool readStandardInput(std::string& bytes) {
  const BoundedRead read = readBoundedFrom(0, kMaxAccountFileBytes, bytes);
  if (read.tooLong) {
    complain(fill(tr("the book on standard input is longer than {1} bytes, far more than any account file "
                     "holds: it is not read"),
                  {std::to_string(kMaxAccountFileBytes)}));
    return false;
  }
  if (read.error != FileError::None) {
    complain(tr("the book cannot be read from standard input"));
    return false;
  }
  return true;
}

// What a user whose default drive holds no book yet can do about it.
constexpr NoBookWords kNoBookWords = {
    marked("there is no drive C: folder {1} yet: run tesorivo once to make it with the sample book, "
           "or give --book=FILE or --drive-c=DIR"),
    marked("there is no account book in the drive C: folder {1}: give --book=FILE or --drive-c=DIR")};

// What a refused book's fatal error line leaves unsaid.
void tooLargeHint(const FatalError& fatal) {
  if (fatal.text != loadErrorText(FileError::TooLarge)) return;
  complain(
      fill(tr("the account file is longer than {1} bytes, far more than any account book holds: it is not "
              "read"),
           {std::to_string(kMaxAccountFileBytes)}));
}

// The book the options name, read as the program reads it: false, with the reason said, when it
// cannot be read. Whatever it is read from, no output may take its place.
bool readTheBook(const ReportOptions& options, const fs::path& driveRoot, AccountBook& book) {
  try {
    if (options.book && *options.book == "-") {
      // A book given by redirection is a file all the same, which the system names here.
      keepFromOutputs("/dev/stdin");
      std::string bytes;
      if (!readStandardInput(bytes)) return false;
      readAccountBytes(bytes, book, tr("standard input"));
      warnOfUtf8Text(bytes, tr("on standard input"), "FILE", {});
    } else if (options.book) {
      // Any host file, read as the drive reads the account file and with the same error texts.
      const std::string path = options.book->string();
      keepFromOutputs(path);
      std::string bytes;
      if (const char* failure = readHostFile(path, bytes, kMaxAccountFileBytes))
        throw FatalError{failure, path};
      readAccountBytes(bytes, book, path);
      warnOfUtf8Text(bytes, path, path, {});
    } else {
      PosixFiles files;
      const DriveC drive(driveRoot.string(), files);
      keepFromOutputs(drive.resolve(kDataPath).hostPath);
      try {
        loadAccountFile(drive, kDataPath, book);
      } catch (const FatalError& fatal) {
        complain(fatalErrorText(fatal.text, fatal.where, fatal.line));
        tooLargeHint(fatal);
        if (!options.driveC) sayHowToGetABook(drive, kDataPath, kNoBookWords);
        return false;
      }
      warnOfUtf8TextOnTheDrive(drive, kDataPath, kMaxAccountFileBytes, options.driveC.has_value());
    }
  } catch (const FatalError& fatal) {
    complain(fatalErrorText(fatal.text, fatal.where, fatal.line));
    tooLargeHint(fatal);
    return false;
  }
  return true;
}

// The report's map as a PNG at the path, its bytes in `png` for a workbook that holds it too: false,
// with the reason said, when it cannot be written.
bool writeTheMap(const ScreenMemory& screen, const fs::path& path, std::optional<std::string>& png) {
  IndexedFrame frame;
  renderFrame(screen, frame);
  png = encodePng(frame);
  const std::string why = png ? fileErrorText(writeFileInPlace(path.string(), *png))
                              : std::string(tr("the picture could not be made"));
  if (why.empty()) return true;
  complain(fill(tr("cannot write the map {1}: {2}"), {path.string(), why}));
  return false;
}

// The report in the form the options ask for, to its file or to `out`.
ExitStatus writeTheReport(const ReportOptions& options, const Report& report,
                          const std::optional<std::string>& mapPng, std::FILE* out) {
  std::string why;
  if (options.format == ReportFormat::Xlsx) {
    why = writeReportXlsx(report, mapPng, *options.output);
  } else {
    const std::string text = options.format == ReportFormat::Csv    ? reportCsv(report)
                             : options.format == ReportFormat::Json ? reportJson(report)
                                                                    : reportText(report);
    if (!writesAFile(options)) {
      if (writeOut(out, text)) return ExitStatus::Done;
      complain(tr("cannot write the report to its output"));
      return ExitStatus::HostError;
    }
    why = fileErrorText(writeFileInPlace(options.output->string(), text));
  }
  if (why.empty()) return ExitStatus::Done;
  complain(fill(tr("cannot write the report {1}: {2}"), {options.output->string(), why}));
  return ExitStatus::HostError;
}

// Whether the report's files may be written where the options put them, asked of all before any is
// written: false, with the reason said, when one would take the book's place.
bool outputsMayBeWritten(const ReportOptions& options) {
  auto refused = [](const char* what, const fs::path& path) {
    const FileError error = refusedOutput(path.string());
    if (error == FileError::None) return false;
    complain(fill(what, {path.string(), fileErrorText(error)}));
    return true;
  };
  if (options.map && refused(tr("cannot write the map {1}: {2}"), *options.map)) return false;
  if (writesAFile(options) && refused(tr("cannot write the report {1}: {2}"), *options.output)) return false;
  return true;
}

}  // namespace

ExitStatus runReportCommand(int argc, char** argv, std::FILE* out,
                            const std::optional<fs::path>& defaultDrive) {
  ReportOptions options;
  if (!parseReportOptions(argc, argv, options)) {
    tryHelp();
    return ExitStatus::HostError;
  }
  if (options.help) return writeOut(out, reportUsage()) ? ExitStatus::Done : ExitStatus::HostError;
  ReportRequest request;
  const CurrencyChoice currency = chooseCurrency(options.currency);
  if (const std::string error = readReportRequest(*options.operations, *options.balance, options.compare,
                                                  currency.currency, request);
      !error.empty()) {
    complain(error);
    tryHelp();
    return ExitStatus::HostError;
  }
  rememberChoice(currency);
  const std::optional<fs::path> driveRoot = options.driveC ? options.driveC : defaultDrive;
  if (!options.book && !driveRoot) {
    complain(tr("no home folder to find drive C: in; give --drive-c=DIR or --book=FILE"));
    return ExitStatus::HostError;
  }
  auto book = std::make_unique<AccountBook>();
  if (!readTheBook(options, driveRoot.value_or(fs::path()), *book)) return ExitStatus::Fatal;
  if (!outputsMayBeWritten(options)) return ExitStatus::HostError;

  auto report = std::make_unique<Report>();
  auto screen = options.map ? std::make_unique<ScreenMemory>() : nullptr;
  if (const int missing = computeReport(*book, request, *report, screen.get()); missing != 0) {
    complain(recordNotInBookError(*book, missing));
    return ExitStatus::HostError;
  }
  std::optional<std::string> mapPng;
  if (options.map && !writeTheMap(*screen, *options.map, mapPng)) return ExitStatus::HostError;
  return writeTheReport(options, *report, mapPng, out);
}

}  // namespace tesorivo
