/*
 * Runs the report command from its arguments to its exit code. The options give the request, the
 * book is loaded from standard input, a host file or the drive C: folder, and the report computed
 * from both goes out as text, CSV, JSON or a workbook, with a picture of the map if asked for. The
 * first step that fails ends the run. A book that cannot be read has an exit code of its own,
 * kReportBookUnreadable; the other failures, those of writing included, return kReportUsageError.
 */
#include "hosts/report_command.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "book/account_file.hpp"
#include "hosts/files/posix_files.hpp"
#include "hosts/options.hpp"
#include "hosts/png.hpp"
#include "hosts/report_xlsx.hpp"
#include "hosts/settings.hpp"
#include "hosts/texts.hpp"
#include "machine/frame.hpp"
#include "report/report.hpp"
#include "text/errors.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

// The flush belongs to the check: fwrite may only fill the buffer, and a full disk or a closed
// pipe can then show first at fflush.
bool writeOut(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

void tryHelp() { std::fputs(tr("Try 'tesorivo report --help'.\n"), stderr); }

// The book from standard input, up to kMaxBookBytes: false, with the reason said, when it is longer
// or cannot be read.
bool readStandardInput(std::string& bytes) {
  // Descriptor 0 is standard input; the bound keeps an endless pipe from being read without limit.
  const BoundedRead read = readBoundedFrom(0, kMaxBookBytes, bytes);
  if (read.tooLong) {
    complain(fill(tr("the book on standard input is longer than {1} bytes, far more than any account file "
                     "holds: it is not read"),
                  {std::to_string(kMaxBookBytes)}));
    return false;
  }
  if (read.error != FileError::None) {
    complain(tr("the book cannot be read from standard input"));
    return false;
  }
  return true;
}

// What a user whose default drive holds no book yet can do about it.
void missingBookHint(const fs::path& drive) {
  std::error_code ec;
  // With an error_code, exists does not throw and gives false when the folder cannot be examined,
  // so that case gets the first hint as well.
  if (!fs::exists(drive, ec)) {
    complain(
        fill(tr("there is no drive C: folder {1} yet: run tesorivo once to make it with the sample book, "
                "or give --book=FILE or --drive-c=DIR"),
             {drive.string()}));
  } else {
    complain(
        fill(tr("there is no account book in the drive C: folder {1}: give --book=FILE or --drive-c=DIR"),
             {drive.string()}));
  }
}

}  // namespace

int runReportCommand(int argc, char** argv, std::FILE* out, const std::optional<fs::path>& defaultDrive) {
  ReportOptions options;
  ReportRequest request;
  std::string error;
  if (!parseReportOptions(argc, argv, options)) {
    tryHelp();
    return kReportUsageError;
  }
  // Help returns before operations and balance are dereferenced, so it needs neither.
  if (options.help) {
    return writeOut(out, reportUsage()) ? kReportDone : kReportUsageError;
  }
  const CurrencyChoice currency = chooseCurrency(options.currency);
  error =
      readReportRequest(*options.operations, *options.balance, options.compare, currency.currency, request);
  if (!error.empty()) {
    complain(error);
    tryHelp();
    return kReportUsageError;
  }
  // Reached only when the whole request has been accepted, so a refused command line does not get
  // its currency remembered.
  rememberChoice(currency);

  // --drive-c goes before the default drive. Having neither matters only without --book, as the
  // book is then looked for on the drive.
  const std::optional<fs::path> driveRoot = options.driveC ? options.driveC : defaultDrive;
  if (!options.book && !driveRoot) {
    complain(tr("no home folder to find drive C: in; give --drive-c=DIR or --book=FILE"));
    return kReportUsageError;
  }
  // The book the options name, read as the program reads it.
  auto book = std::make_unique<AccountBook>();
  // A FatalError from any of the three sources ends in the one catch below. Only a failed read of
  // standard input returns directly, its reason already said.
  try {
    if (options.book && *options.book == "-") {
      std::string bytes;
      if (!readStandardInput(bytes)) return kReportBookUnreadable;
      readAccountBytes(bytes, *book, tr("standard input"));
    } else if (options.book) {
      // Any host file, read as the drive reads the account file and with the same error texts.
      const std::string path = options.book->string();
      std::string bytes;
      // readHostFile gives null for success and otherwise the failure's text; thrown with the
      // path, it is reported in the same way as the drive's errors.
      if (const char* failure = readHostFile(path, bytes)) throw FatalError{failure, path};
      readAccountBytes(bytes, *book, path);
    } else {
      PosixFiles files;
      loadAccountFile(DriveC(driveRoot->string(), files), kDataPath, *book);
    }
  } catch (const FatalError& fatal) {
    complain(fatalErrorLine(fatal));
    // The hint is for the default drive alone, not for a book or folder the user named. It hangs
    // on the exact wording of these two error texts, so a change to them would silence it.
    // driveRoot is set here, as the check above returns when neither it nor a book is given.
    const bool notFound = fatal.text == "Path not found" || fatal.text == "File not found";
    if (notFound && !options.book && !options.driveC) missingBookHint(*driveRoot);
    return kReportBookUnreadable;
  }

  // Can be checked only now, as the loaded book tells how many records there are; 0 means that
  // none is missing.
  if (const int missing = recordNotInBook(*book, request.compare); missing != 0) {
    // A last index below -1 announces no records, as -1 does.
    const int held = std::max(book->lastRecord() + 1, 0);
    complain(fill(trn("--compare: record number {1} is not in the book, which holds {2} record",
                      "--compare: record number {1} is not in the book, which holds {2} records",
                      static_cast<unsigned long>(held)),
                  {std::to_string(missing), std::to_string(held)}));
    return kReportUsageError;
  }
  auto report = std::make_unique<Report>();
  // The screen is made only for a map; without one computeReport gets a null pointer.
  auto screen = options.map ? std::make_unique<ScreenMemory>() : nullptr;
  error = computeReport(*book, request, *report, screen.get());
  if (!error.empty()) {
    complain(error);
    return kReportUsageError;
  }
  // Declared outside the block because the workbook takes the picture too; it stays empty when no
  // map was asked for.
  std::optional<std::string> mapPng;
  if (options.map) {
    IndexedFrame frame;
    renderFrame(*screen, frame);
    mapPng = encodePng(frame);
    // The map is written before the report, so a map that cannot be written leaves the report
    // unwritten as well.
    const std::string why =
        mapPng ? writeFileInPlace(*options.map, *mapPng) : tr("the picture could not be made");
    if (!why.empty()) {
      complain(fill(tr("cannot write the map {1}: {2}"), {options.map->string(), why}));
      return kReportUsageError;
    }
  }
  // This branch dereferences options.output, so the options must carry an output file whenever the
  // format is Xlsx.
  if (options.format == ReportFormat::Xlsx) {
    if (const std::string why = writeReportXlsx(*report, mapPng, *options.output); !why.empty()) {
      complain(fill(tr("cannot write the report {1}: {2}"), {options.output->string(), why}));
      return kReportUsageError;
    }
    return kReportDone;
  }
  // Xlsx has returned by now, and a format that is neither CSV nor JSON becomes plain text.
  const std::string text = options.format == ReportFormat::Csv    ? reportCsv(*report)
                           : options.format == ReportFormat::Json ? reportJson(*report)
                                                                  : reportText(*report);
  if (options.output) {
    if (const std::string why = writeFileInPlace(*options.output, text); !why.empty()) {
      complain(fill(tr("cannot write the report {1}: {2}"), {options.output->string(), why}));
      return kReportUsageError;
    }
    return kReportDone;
  }
  // Without an output file the text goes to the caller's stream, where part of it may already be
  // out when a failure shows.
  if (!writeOut(out, text)) {
    complain(tr("cannot write the report to its output"));
    return kReportUsageError;
  }
  return kReportDone;
}

}  // namespace tesorivo
