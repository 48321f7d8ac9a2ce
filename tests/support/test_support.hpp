#pragma once
// Helpers shared by the tests: temporary drive folders, an in-process machine driven by scripted keys,
// running the built executable headless, and reading back screens, text dumps and PNGs.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.hpp"
#include "platform/backend.hpp"
#include "platform/drive.hpp"
#include "platform/keyboard.hpp"
#include "platform/machine.hpp"
#include "platform/screen_memory.hpp"

namespace tesorivo::test {

// ---------------------------------------------------------------------------------------------
// Files

// A fresh, empty folder under $TESORIVO_TEST_TMP (else /tmp), removed with everything in it when the
// object goes (kept when TESORIVO_KEEP_TMP is set, to look at after a failure).
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "tesorivo");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes the bytes exactly (no line-end translation) to path()/relative, creating its folders.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;
  // The bytes of path()/relative; empty when it cannot be read.
  std::string read(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// Writes the bytes exactly, creating the folders on the way. False on failure.
bool writeFile(const std::filesystem::path& path, std::string_view bytes);

// ---------------------------------------------------------------------------------------------
// Keys and text

// The keys of a key script ("12{ENTER}{ESC}s", the --keys syntax without barriers).
// Throws std::invalid_argument on a malformed script or a barrier.
std::vector<KeyText> scriptKeys(std::string_view script);

// CP850 bytes from UTF-8 ("à" becomes byte 133; a character CP850 lacks becomes "?"), and back
// (codes 1-31 and 127 as the PC's glyphs).
std::string toCp850(std::string_view utf8Text);
std::string toUtf8(std::string_view cp850Text);

// ---------------------------------------------------------------------------------------------
// In-process runs

// A Backend for in-process tests, on a virtual clock that only pauses move.
// - Delivery::atWaits: a wait (KeyWait, LineEdit, ReportKey, Pause; never Poll) that begins with the
//   queue empty gets the next key. A key given at a Pause ends it early (the clock moves one tick) and
//   stays queued for the next wait; set keysEndPauses = false to let pauses run their full length.
// - Delivery::typeAhead: all keys are queued before the program starts (typeInto, which InProcess
//   calls; else at the first service call), so pauses run their full length.
// A KeyWait, LineEdit or ReportKey that finds the queue empty and no key left throws HostStop{3}.
// A Pause with no key to give moves the clock to its deadline.
class ScriptedBackend : public Backend {
 public:
  enum class Delivery { atWaits, typeAhead };

  explicit ScriptedBackend(std::vector<KeyText> keys = {}, Delivery delivery = Delivery::atWaits);

  // More keys after those given so far.
  void add(KeyText key) { pending_.push_back(std::move(key)); }
  void add(const std::vector<KeyText>& keys) { pending_.insert(pending_.end(), keys.begin(), keys.end()); }
  // Moves every key not yet given into the queue (typeAhead).
  void typeInto(KeyboardQueue& keys);
  std::size_t keysLeft() const { return pending_.size(); }

  void service(const ScreenMemory& screen, const DisplayHints& hints, KeyboardQueue& keys, WaitKind kind,
               Ticks deadline) override;
  Ticks now() override { return clock; }
  void bell() override { ++bells; }
  void finish(const ScreenMemory&) override { ++finishes; }

  Ticks clock = 0;
  int bells = 0;
  int finishes = 0;
  int pauses = 0;  // pauses begun
  bool keysEndPauses = true;

 private:
  std::deque<KeyText> pending_;
  Delivery delivery_;
  bool typed_ = false;
};

// One emulated PC with the whole program's state, its C: drive an empty temporary folder:
//   test::InProcess pc(test::scriptKeys("1000{ENTER}"));
//   pc.drive.write("QUIRVAL/QUIRVAL.NLS", bytes);
//   EXPECT_THROW(runProgram(pc.program), HostStop);
//   EXPECT_EQ(pc.row(3), "...");
struct InProcess {
  explicit InProcess(std::vector<KeyText> keys = {},
                     ScriptedBackend::Delivery delivery = ScriptedBackend::Delivery::atWaits);

  TempDir drive;  // the host folder of C:
  ScriptedBackend backend;
  Machine machine;
  DriveC driveC;
  Program program;

  Console& console() { return program.console; }
  ScreenMemory& screen() { return machine.screen(); }
  std::string row(int r) const;      // screenRow of the machine's screen
  std::string colours(int r) const;  // screenColours of the machine's screen
};

// The characters of a screen row (1-based) as CP850 bytes, trailing spaces removed.
std::string screenRow(const ScreenMemory& screen, int row);
// The 80 colours of a row as digits "0123456789abcdefghijklmnopqrstuv", the text dump's form.
std::string screenColours(const ScreenMemory& screen, int row);

// ---------------------------------------------------------------------------------------------
// The executable

struct ProcessResult {
  int exitStatus = -1;  // -1: ended by a signal or killed after the time limit
  std::string standardOutput;
  std::string standardError;
};

// Runs the built tesorivo with the arguments, standard input from /dev/null. environment entries
// "NAME=value" set a variable, "NAME" removes it; everything else is inherited.
ProcessResult runTesorivo(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment = {}, int timeoutSeconds = 300);

struct HeadlessRun : ProcessResult {
  std::shared_ptr<TempDir> folder;   // holds the key file, dumps and snapshots while the result lives
  std::string textDump;              // --text-dump of the end of the run
  std::filesystem::path screenshot;  // --screenshot of the end of the run (readPng it)
  std::filesystem::path snapshotDir;

  std::string snapshotText(std::string_view name) const;           // NAME.txt of {SNAP:NAME}
  std::filesystem::path snapshotPng(std::string_view name) const;  // NAME.png of {SNAP:NAME}
};

// Runs `tesorivo --display=headless --drive-c=DRIVE --keys=... --snapshot-dir=... --screenshot=...
// --text-dump=...` plus the extra arguments, with the key script written to a file (bytes exact).
HeadlessRun runHeadless(const std::filesystem::path& driveC, std::string_view keyScript,
                        const std::vector<std::string>& extraArguments = {});

// ---------------------------------------------------------------------------------------------
// Text dumps and PNGs

// Row (1-based) of a text dump's characters, in UTF-8, trailing spaces removed; empty past the end.
std::string dumpRow(std::string_view dump, int row);
// Row (1-based) of a text dump's 80 colour digits; empty past the end.
std::string dumpColours(std::string_view dump, int row);
// The number of screen rows in a text dump (25, 43 or 60).
int dumpRows(std::string_view dump);

struct PngImage {
  bool ok = false;  // read, and 8-bit indexed colour
  std::string error;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::vector<std::uint8_t> indices;   // width * height palette indices, row by row
  std::vector<std::string> chunks;     // chunk types in file order ("IHDR", "PLTE", ...)

  std::uint8_t at(int x, int y) const {
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
  }
};
PngImage readPng(const std::filesystem::path& path);

}  // namespace tesorivo::test
