// The host that emulates the PC: reads its options, picks a display, runs the program and turns the
// way the run ended into an exit status.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "book/account_file.hpp"
#include "hosts/devices.hpp"
#include "hosts/files/posix_files.hpp"
#include "hosts/first_run.hpp"
#include "hosts/headless.hpp"
#include "hosts/options.hpp"
#include "hosts/png.hpp"
#include "hosts/report_command.hpp"
#include "hosts/settings.hpp"
#include "hosts/start_note.hpp"
#include "hosts/stop_signals.hpp"
#include "hosts/texts.hpp"
#include "machine/drive.hpp"
#include "machine/frame.hpp"
#include "machine/key_script.hpp"
#include "machine/machine.hpp"
#include "machine/text_dump.hpp"
#include "screens/program.hpp"

#ifndef TESORIVO_VERSION
#define TESORIVO_VERSION "unknown"
#endif

namespace {

using namespace tesorivo;
namespace fs = std::filesystem;

std::optional<fs::path> defaultDriveC() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && fs::path(data).is_absolute()) return fs::path(data) / "tesorivo" / "C";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "tesorivo" / "C";
  return std::nullopt;
}

// The headless device of the options; nullptr, with the reason said, when they cannot be taken.
std::unique_ptr<HeadlessDevice> makeHeadlessDevice(const HostOptions& options) {
  KeyScript script;
  if (options.keys) {
    std::string text;
    if (const BoundedRead read = readBoundedFile(options.keys->string(), kKeyFileLimitBytes, text);
        read.error != FileError::None || read.tooLong) {
      const std::string why = read.tooLong
                                  ? fill(tr("longer than {1} bytes"), {std::to_string(kKeyFileLimitBytes)})
                                  : fileErrorText(read.error);
      complain(fill(tr("cannot read the key file {1}: {2}"), {options.keys->string(), why}));
      return nullptr;
    }
    KeyScriptError error;
    std::optional<KeyScript> parsed = parseKeyScript(text, error);
    if (!parsed) {
      complain(options.keys->string() + ": " + describe(error));
      return nullptr;
    }
    script = std::move(*parsed);
  }
  const fs::path snapshotDir = options.snapshotDir.value_or(fs::path("."));
  std::error_code ec;
  if (!fs::is_directory(snapshotDir, ec)) {
    complain(fill(tr("the snapshot folder {1} is not a folder"), {snapshotDir.string()}));
    return nullptr;
  }
  return std::make_unique<HeadlessDevice>(std::move(script), snapshotDir);
}

// The window or the terminal, as the options ask or the session allows; nullptr, with the reason
// said, when neither can run.
std::unique_ptr<Device> makeRealDevice(const HostOptions& options) {
  std::unique_ptr<Device> device;
  std::string whyNotWindow;
  std::string whyNotTerminal;
  const bool choose = options.display.empty();
  std::string whyNoModule;
  const DisplayModule* displays = loadDisplayModule(runningExecutable(), whyNoModule);
  if (displays == nullptr) {
    complain(whyNoModule);
    return nullptr;
  }
  if (options.display == "window" ||
      (choose && ((std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                  (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"))))) {
    device = displays->window(WindowOptions{options.scale, options.screenshotDir}, whyNotWindow);
  } else if (choose) {
    whyNotWindow = tr("neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  // The terminal device refuses, with its reason, when standard input and output are not both one.
  if (!device && (options.display == "terminal" || choose)) device = displays->terminal(whyNotTerminal);
  if (!device) {
    if (options.display == "window") {
      complain(fill(tr("cannot open a window: {1}"), {whyNotWindow}));
    } else if (options.display == "terminal") {
      complain(fill(tr("cannot use the terminal: {1}"), {whyNotTerminal}));
    } else {
      complain(fill(tr("no display to run on (window: {1}; terminal: {2}). Use --display=headless with "
                       "--keys=FILE to run without one."),
                    {whyNotWindow, whyNotTerminal}));
    }
  }
  return device;
}

int hostMain(int argc, char** argv) {
  HostOptions options;
  if (!parseHostOptions(argc, argv, options)) {
    std::fputs(tr("Try 'tesorivo --help'.\n"), stderr);
    return kHostError;
  }
  if (options.help) {
    std::fputs(hostUsage().c_str(), stdout);
    std::fputs(reportMention().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("tesorivo %s\n", TESORIVO_VERSION);
    return 0;
  }
  const bool headless = options.display == "headless";
  if (!headless && (options.keys || options.snapshotDir)) {
    complain(tr("--keys and --snapshot-dir need --display=headless"));
    return kHostError;
  }
  const CurrencyChoice currency = chooseCurrency(options.currency);
  rememberChoice(currency);

  const std::optional<fs::path> defaultDrive = defaultDriveC();
  const std::optional<fs::path> driveRoot = options.driveC ? options.driveC : defaultDrive;
  if (!driveRoot) {
    complain(tr("no home folder to find drive C: in; give --drive-c=DIR"));
    return kHostError;
  }
  std::string firstRunNote;
  if (!options.driveC) {
    const FirstRunSeed seed =
        seedFirstRun(options.driveC, *defaultDrive, sampleBookPlaces(runningExecutable()));
    firstRunNote = seed.note;
    // A new user learns here how to have the amounts in euros.
    if (seed.outcome == FirstRunSeed::Outcome::Seeded) firstRunNote += ". " + currencyNote(currency.currency);
    if (!firstRunNote.empty()) complain(firstRunNote);
  }

  // One run per book: a second one would keep its own copy and the last to save would win.
  PosixFiles files;
  DriveC drive(driveRoot->string(), files);
  const DriveC::Claiming claim = drive.claim(kDataPath);
  if (claim.outcome == DriveC::Claiming::Outcome::HeldByOther) {
    complain(claim.holder > 0
                 ? fill(tr("the account book in {1} is open in another Tesorivo (process {2}); close "
                           "that one first"),
                        {driveRoot->string(), std::to_string(claim.holder)})
                 : fill(tr("the account book in {1} is open in another Tesorivo; close that one first"),
                        {driveRoot->string()}));
    return kHostError;
  }
  // Never silently unclaimed: a folder that cannot hold the claim cannot hold a save either.
  if (claim.outcome == DriveC::Claiming::Outcome::Impossible) {
    complain(
        fill(tr("cannot claim the account book in {1} for this run ({2}: {3}); the book's folder must be "
                "one this user may write"),
             {driveRoot->string(), claim.claimPath, fileErrorText(claim.error)}));
    return kHostError;
  }

  // Before any display starts, so that none takes the signals for itself.
  stop_signals::install();
  HeadlessDevice* scripted = nullptr;
  std::unique_ptr<Device> device;
  if (headless) {
    std::unique_ptr<HeadlessDevice> headlessDevice = makeHeadlessDevice(options);
    scripted = headlessDevice.get();
    device = std::move(headlessDevice);
  } else {
    device = makeRealDevice(options);
  }
  if (!device) return kHostError;

  // The machine holds the whole screen memory: too big for the stack's comfort.
  auto machine = std::make_unique<Machine>(*device);
  auto program = std::make_unique<Program>(*machine, drive, currency.currency);
  if (scripted) scripted->typeAhead(machine->keys());

  int status = 1;
  try {
    // Standard error is seen late in a terminal (under its alternate screen) and seldom from a window.
    if (!scripted && !firstRunNote.empty())
      showNoteUntilKey(*device, machine->screen(), machine->keys(), firstRunNote);
    std::string internalError;
    status = runToEnd(*program, internalError);
    if (!internalError.empty()) complain(internalError);
  } catch (const HostStop& stop) {
    status = stop.exitStatus;  // at the note, before the program started
  } catch (const std::exception& error) {
    complain(fill(tr("internal error: {1}"), {error.what()}));
    status = kHostError;
  }

  if (scripted) {
    if (!scripted->error().empty()) complain(scripted->error());
    if (status == 3) complain(tr("the keys ran out while the program waited for a key"));
    if (status == 4) complain(tr("stopped by a signal"));
    std::string unused;
    while (!machine->keys().empty()) unused += keyScriptText(machine->keys().take());
    unused += scripted->unusedScript();
    if (!unused.empty()) complain(fill(tr("keys left unused: {1}"), {unused}));
  }
  if (options.screenshot) {
    IndexedFrame frame;
    renderFrame(machine->screen(), frame);
    if (const std::string why = writePng(*options.screenshot, frame); !why.empty()) {
      complain(fill(tr("cannot write the screenshot {1}: {2}"), {options.screenshot->string(), why}));
      status = kHostError;
    }
  }
  if (options.textDump) {
    if (const std::string why = writeFileInPlace(*options.textDump, textDump(machine->screen()));
        !why.empty()) {
      complain(fill(tr("cannot write the text dump {1}: {2}"), {options.textDump->string(), why}));
      status = kHostError;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  useTheUsersLanguage(runningExecutable());
  if (argc > 1 && std::string_view(argv[1]) == "report") {
    return runReportCommand(argc - 1, argv + 1, stdout, defaultDriveC());
  }
  return hostMain(argc, argv);
}
