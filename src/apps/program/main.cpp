// The executable: the program on an emulated PC, shown in a window, a terminal or headless, or one of
// its commands (report, import, export). Each step below wires one piece of the host to the core.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "apps/export/export_command.hpp"
#include "apps/import/import_command.hpp"
#include "apps/program/display_loader.hpp"
#include "apps/program/first_run.hpp"
#include "apps/program/program_options.hpp"
#include "apps/program/start_note.hpp"
#include "apps/report/report_command.hpp"
#include "apps/report/report_options.hpp"
#include "book/account_file.hpp"
#include "hosts/common/book_notes.hpp"
#include "hosts/common/stop_signals.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/files/posix_files.hpp"
#include "hosts/headless/headless.hpp"
#include "hosts/settings/settings.hpp"
#include "machine/drive.hpp"
#include "machine/exit_status.hpp"
#include "machine/machine.hpp"
#include "screens/program.hpp"
#include "text/errors.hpp"

#ifndef TESORIVO_VERSION
#define TESORIVO_VERSION "unknown"
#endif

namespace {

using namespace tesorivo;
namespace fs = std::filesystem;

// The lines of the help that mention the commands that bring the book in and take it out.
std::string bookCommandsMention() {
  return tr("\nTo bring a book in from a file, or take it out for a backup or another computer:\n") +
         importMention() + exportMention();
}

// Reads the command line: nothing when the program is to run, else how the process ends (the help,
// the version, a usage error said).
std::optional<ExitStatus> readCommandLine(int argc, char** argv, HostOptions& options) {
  if (!parseHostOptions(argc, argv, options)) {
    std::fputs(tr("Try 'tesorivo --help'.\n"), stderr);
    return ExitStatus::HostError;
  }
  if (options.help) {
    std::fputs(hostUsage().c_str(), stdout);
    std::fputs(reportMention().c_str(), stdout);
    std::fputs(bookCommandsMention().c_str(), stdout);
    return ExitStatus::Done;
  }
  if (options.version) {
    std::printf("tesorivo %s\n", TESORIVO_VERSION);
    return ExitStatus::Done;
  }
  if (options.display != "headless" && (options.keys || options.snapshotDir)) {
    complain(tr("--keys and --snapshot-dir need --display=headless"));
    return ExitStatus::HostError;
  }
  return std::nullopt;
}

// The default drive folder made on the first run with the sample book, what that run has to say said
// (and kept in `note`), with how a new user has the amounts in euros: whether it was made now.
bool seedTheDefaultDrive(const fs::path& folder, Currency currency, std::string& note) {
  const FirstRunSeed seed = seedFirstRun(std::nullopt, folder, sampleBookPlaces(runningExecutable()));
  note = seed.note;
  if (seed.outcome == FirstRunSeed::Outcome::Seeded) note += ". " + currencyNote(currency);
  if (!note.empty()) complain(note);
  return seed.outcome == FirstRunSeed::Outcome::Seeded;
}

// The host folder of drive C:, the default one made on the first run with the sample book (and what
// that run has to say in `firstRunNote`, with how to choose the currency); nothing, with the reason
// said, when there is none.
std::optional<fs::path> driveFolder(const HostOptions& options, Currency currency,
                                    std::string& firstRunNote) {
  if (options.driveC) return options.driveC;
  const std::optional<fs::path> folder = defaultDriveC();
  if (!folder) {
    complain(tr("no home folder to find drive C: in; give --drive-c=DIR"));
    return std::nullopt;
  }
  seedTheDefaultDrive(*folder, currency, firstRunNote);
  return folder;
}

// Keeps every file this run writes for a person out of the book's place, and refuses at once, before
// anything is shown, the files asked for at the end that would take it: false, with the reason said.
bool keepTheBook(const HostOptions& options, const DriveC& drive) {
  keepFromOutputs(drive.resolve(kDataPath).hostPath);
  const std::pair<const std::optional<fs::path>&, const char*> atTheEnd[] = {
      {options.screenshot, marked("cannot write the screenshot {1}: {2}")},
      {options.textDump, marked("cannot write the text dump {1}: {2}")}};
  for (const auto& [path, message] : atTheEnd) {
    if (!path) continue;
    if (const FileError error = refusedOutput(path->string()); error != FileError::None) {
      complain(fill(tr(message), {path->string(), fileErrorText(error)}));
      return false;
    }
  }
  return true;
}

// The program on the machine of the device, to its end; on a display, the first run's note before it.
// Headless, the fatal error that ended it is said on standard error too, where a script looks.
ExitStatus runTheProgram(Device& device, Machine& machine, DriveC& drive, Currency currency,
                         const std::string& noteToShow, bool sayTheFatalError) {
  auto program = std::make_unique<Program>(machine, drive, currency);
  try {
    // Standard error is seen late in a terminal (under its alternate screen) and seldom from a window.
    if (!noteToShow.empty()) showNoteUntilKey(device, machine.screen(), machine.keys(), noteToShow);
    std::string internalError;
    const ExitStatus status = runToEnd(*program, internalError);
    if (sayTheFatalError && program->fatalError) {
      const FatalError& fatal = *program->fatalError;
      complain(fatalErrorText(fatal.text, fatal.where, fatal.line));
    }
    if (!internalError.empty()) complain(internalError);
    return status;
  } catch (const HostStop& stop) {
    return stop.exitStatus;  // at the note, before the program started
  } catch (const std::bad_alloc&) {
    complain(tr("out of memory"));
    return ExitStatus::HostError;
  } catch (const std::exception& error) {
    complain(fill(tr("internal error: {1}"), {error.what()}));
    return ExitStatus::HostError;
  }
}

// The device the options ask for, the program run on it, and the screen written at the end as the
// options ask.
ExitStatus runOnADevice(const HostOptions& options, DriveC& drive, Currency currency,
                        const std::string& firstRunNote) {
  std::unique_ptr<HeadlessDevice> headless;
  std::unique_ptr<Device> display;
  if (options.display == "headless") {
    headless = openHeadlessDevice(options.keys, options.snapshotDir);
  } else {
    display = openDisplay(runningExecutable(), kDisplayModuleSeal, options.display,
                          {options.scale, options.screenshotDir}, {options.terminalPixels});
  }
  Device* device = headless ? headless.get() : display.get();
  if (device == nullptr) return ExitStatus::HostError;
  // The machine holds the whole screen memory: too big for the stack's comfort.
  auto machine = std::make_unique<Machine>(*device);
  if (headless) headless->typeAhead(machine->keys());
  const ExitStatus status = runTheProgram(*device, *machine, drive, currency,
                                          headless ? std::string() : firstRunNote, headless != nullptr);
  if (headless) headless->sayHowTheRunEnded(status, machine->keys());
  if (!writeTheScreenAtTheEnd(machine->screen(), options.screenshot, options.textDump))
    return ExitStatus::HostError;
  return status;
}

ExitStatus hostMain(int argc, char** argv) {
  HostOptions options;
  if (const std::optional<ExitStatus> ended = readCommandLine(argc, argv, options)) return *ended;
  const CurrencyChoice currency = chooseCurrency(options.currency);
  rememberChoice(currency);
  std::string firstRunNote;
  const std::optional<fs::path> folder = driveFolder(options, currency.currency, firstRunNote);
  if (!folder) return ExitStatus::HostError;
  // A book this run makes is the user's alone; one that is there keeps its mode through every save.
  PosixFiles files(NewFiles::Private);
  DriveC drive(folder->string(), files);
  if (!claimTheBook(drive, kDataPath)) return ExitStatus::HostError;
  if (!keepTheBook(options, drive)) return ExitStatus::HostError;
  warnOfUtf8TextOnTheDrive(drive, kDataPath, kMaxAccountFileBytes, options.driveC.has_value());
  // Before any display starts, so that none takes the signals for itself.
  stop_signals::install();
  return runOnADevice(options, drive, currency.currency, firstRunNote);
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing the host allocates is unbounded; should the system refuse memory all the same, the run
  // says so and ends with a host error rather than aborting.
  try {
    useTheUsersLanguage(runningExecutable());
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "report") return exitCode(runReportCommand(argc - 1, argv + 1, stdout, defaultDriveC()));
    if (command == "import") {
      return exitCode(runImportCommand(argc - 1, argv + 1, defaultDriveC(), [](const fs::path& folder) {
        std::string note;
        return seedTheDefaultDrive(folder, rememberedCurrency(), note);
      }));
    }
    if (command == "export") return exitCode(runExportCommand(argc - 1, argv + 1, defaultDriveC()));
    return exitCode(hostMain(argc, argv));
  } catch (const std::bad_alloc&) {
    complain(tr("out of memory"));
  } catch (const std::exception& error) {
    complain(fill(tr("internal error: {1}"), {error.what()}));
  }
  return exitCode(ExitStatus::HostError);
}
