/*
 * Runs the emulated PC without a display: keys come from a script, and screens leave as PNG
 * pictures and text dumps. openHeadlessDevice settles the key file and the snapshot folder before
 * a run, so bad ones yield no device. During the run a snapshot that fails or a stop signal throws
 * HostStop out of the device calls; the status it carries can then go to sayHowTheRunEnded, which
 * adds the reason kept in error_. The writers return a reason as text, and an empty text means the
 * file was written.
 */
#include "hosts/headless/headless.hpp"

#include "hosts/common/stop_signals.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/files/posix_files.hpp"
#include "hosts/pictures/png.hpp"
#include "machine/key_script.hpp"
#include "machine/text_dump.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

// A path that is a kept book's place, a device or a folder is refused by writeFileInPlace, and the
// refusal comes back as text like any failed write.
std::string writeTextDump(const fs::path& path, const ScreenMemory& screen) {
  return fileErrorText(writeFileInPlace(path.string(), textDump(screen)));
}

// What is wrong in a key file, where, in the user's language: "line 3, column 7: unknown key name
// {ENTRE}".
std::string keyScriptErrorText(const KeyScriptError& error) {
  using Problem = KeyScriptError::Problem;
  std::string what;
  switch (error.problem) {
    case Problem::UnclosedBrace:
      what = tr("unclosed {");
      break;
    case Problem::UnknownKeyName:
      what = fill(tr("unknown key name {{1}}"), {error.detail});
      break;
    case Problem::BadSnapshotName:
      what = fill(tr("a snapshot name is letters, digits, - and _: {{1}}"), {error.detail});
      break;
    case Problem::InvalidUtf8:
      what = tr("invalid UTF-8");
      break;
    case Problem::NotInCp850:
      what = fill(tr("CP850 has no character {1}"), {error.detail});
      break;
    // No kind of problem was set, so the parser's own message stands in and the line and column
    // still get a text.
    case Problem::None:
      what = error.message;
      break;
  }
  return fill(tr("line {1}, column {2}: {3}"),
              {std::to_string(error.line), std::to_string(error.column), what});
}

// The key file's script: nothing, with the reason said, when it cannot be read or taken.
std::optional<KeyScript> readKeyFile(const fs::path& file) {
  std::string text;
  // Either field can refuse the file: an overlong one is marked by tooLong, so the reason tests
  // that before the error. The limit is 1 << 20, so 1048576 bytes pass and 1048577 do not.
  if (const BoundedRead read = readBoundedFile(file.string(), kKeyFileLimitBytes, text);
      read.error != FileError::None || read.tooLong) {
    const std::string why = read.tooLong
                                ? fill(tr("longer than {1} bytes"), {std::to_string(kKeyFileLimitBytes)})
                                : fileErrorText(read.error);
    complain(fill(tr("cannot read the key file {1}: {2}"), {file.string(), why}));
    return std::nullopt;
  }
  KeyScriptError error;
  std::optional<KeyScript> parsed = parseKeyScript(text, error);
  if (!parsed) complain(file.string() + ": " + keyScriptErrorText(error));
  return parsed;
}

}  // namespace

HeadlessDevice::HeadlessDevice(KeyScript script, fs::path snapshotDir)
    : ScriptedDevice(std::move(script)), snapshotDir_(std::move(snapshotDir)) {}

void HeadlessDevice::takeInput(KeyboardQueue& keys, Ticks deadline) {
  if (stop_signals::requested()) throw HostStop{ExitStatus::Stopped};
  ScriptedDevice::takeInput(keys, deadline);
}

// Checked here as well as in takeInput, so a program that keeps drawing without asking for keys
// also stops.
void HeadlessDevice::present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) {
  if (stop_signals::requested()) throw HostStop{ExitStatus::Stopped};
  ScriptedDevice::present(screen, hints, moment);
}

void HeadlessDevice::barrierFires(const KeyBarrier& barrier, const ScreenMemory& screen) {
  if (barrier.snapshotName.empty()) return;
  const fs::path png = snapshotDir_ / (barrier.snapshotName + ".png");
  const fs::path text = snapshotDir_ / (barrier.snapshotName + ".txt");
  renderFrame(screen, frame_);
  // Both files are written while this list is built, before the loop looks at either result: a
  // failed PNG does not keep the text dump from being tried. If both fail, the PNG's reason is the
  // one kept.
  for (const auto& [path, why] :
       {std::pair{png, writePng(png, frame_)}, std::pair{text, writeTextDump(text, screen)}}) {
    if (!why.empty()) {
      // Set before the throw, since HostStop carries just the status.
      error_ = fill(tr("cannot write the snapshot {1}: {2}"), {path.string(), why});
      throw HostStop{ExitStatus::HostError};
    }
  }
}

void HeadlessDevice::sayHowTheRunEnded(ExitStatus status, KeyboardQueue& queued) const {
  if (!error_.empty()) complain(error_);
  if (status == ExitStatus::KeysRanOut) complain(tr("the keys ran out while the program waited for a key"));
  if (status == ExitStatus::Stopped) complain(tr("stopped by a signal"));
  // Taking the keys empties the caller's queue, so nothing may need it afterwards.
  std::string unused;
  while (!queued.empty()) unused += keyScriptText(queued.take());
  unused += unusedScript();
  if (!unused.empty()) complain(fill(tr("keys left unused: {1}"), {unused}));
}

std::unique_ptr<HeadlessDevice> openHeadlessDevice(const std::optional<fs::path>& keyFile,
                                                   const std::optional<fs::path>& snapshotDir) {
  KeyScript script;
  if (keyFile) {
    std::optional<KeyScript> read = readKeyFile(*keyFile);
    if (!read) return nullptr;
    script = std::move(*read);
  }
  const fs::path folder = snapshotDir.value_or(fs::path("."));
  // With an error code the lookup does not throw; a failed one counts as no folder.
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    complain(fill(fs::exists(folder, ec) ? tr("the snapshot folder {1} is not a folder")
                                         : tr("the snapshot folder {1} does not exist"),
                  {folder.string()}));
    return nullptr;
  }
  return std::make_unique<HeadlessDevice>(std::move(script), folder);
}

// The two outputs are independent: a failed screenshot still lets the dump be written, and either
// failure makes the result false.
bool writeTheScreenAtTheEnd(const ScreenMemory& screen, const std::optional<fs::path>& screenshot,
                            const std::optional<fs::path>& textDump) {
  bool written = true;
  if (screenshot) {
    IndexedFrame frame;
    renderFrame(screen, frame);
    if (const std::string why = writePng(*screenshot, frame); !why.empty()) {
      complain(fill(tr("cannot write the screenshot {1}: {2}"), {screenshot->string(), why}));
      written = false;
    }
  }
  if (textDump) {
    // The parameter textDump hides the function of that name here, so the dump has to go through
    // writeTextDump.
    if (const std::string why = writeTextDump(*textDump, screen); !why.empty()) {
      complain(fill(tr("cannot write the text dump {1}: {2}"), {textDump->string(), why}));
      written = false;
    }
  }
  return written;
}

}  // namespace tesorivo
