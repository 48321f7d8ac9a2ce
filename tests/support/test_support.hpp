#pragma once
// Helpers shared by the tests, the soak and the fuzz targets: files and temporary folders, key
// scripts, shell commands, a held drive, an in-process machine driven by scripted keys, and
// reading back screens. Running the executable and reading PNGs are in host_support.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/device.hpp"
#include "machine/drive.hpp"
#include "machine/key_script.hpp"
#include "machine/keyboard.hpp"
#include "machine/machine.hpp"
#include "machine/screen_memory.hpp"
#include "machine/scripted_device.hpp"
#include "screens/program.hpp"
#include "support/memory_files.hpp"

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
// The names in a folder, sorted; empty when it cannot be read.
std::vector<std::string> folderNames(const std::filesystem::path& folder);
// The permission bits of what path leads to (0644); 0 when there is nothing there.
unsigned fileMode(const std::filesystem::path& path);

// Whether two doubles are the same bits (so -0 is not 0, and a NaN is itself).
bool sameBits(double a, double b);

// ---------------------------------------------------------------------------------------------
// Keys and text

// The keys of a key script ("12{ENTER}{ESC}s", the --keys syntax without barriers).
// Throws std::invalid_argument on a malformed script or a barrier.
std::vector<KeyText> scriptKeys(std::string_view script);

// The fields of a line cut at each separator; a separator at the end leaves an empty last field.
std::vector<std::string> splitFields(const std::string& line, char separator);

// What a shell command wrote on its standard output, and its exit status (-1 when it did not exit).
struct ShellResult {
  int status = -1;
  std::string output;
};
ShellResult runShell(const std::string& command);

// CP850 bytes from UTF-8 ("à" becomes byte 133; a character CP850 lacks becomes "?"); the way back
// is cp850ToUtf8 (codes 1-31 and 127 as the PC's glyphs).
std::string toCp850(std::string_view utf8Text);

// ---------------------------------------------------------------------------------------------
// In-process runs

// How the keys of an in-process run reach the program:
// - atWaits: each key at a wait of its own (a wait that begins with the queue empty; never a poll).
//   A key given at a pause ends it at its first tick and stays queued for the next wait.
// - typeAhead: all keys are queued before the program starts, so pauses run their full length.
// Either way, a key wait that finds the queue empty and no key left throws HostStop.
enum class Delivery { atWaits, typeAhead };
KeyScript keyScriptOf(std::vector<KeyText> keys, Delivery delivery = Delivery::atWaits);

// Drive C: in memory: the folder kRoot of its own host files, there and empty from the start.
struct MemoryDrive {
  static constexpr const char* kRoot = "/drive/C";
  MemoryDrive() { files.putFolder(kRoot); }

  // The host path of a file on the drive ("QUIRVAL/QUIRVAL.NLS").
  static std::string path(std::string_view relative) {
    return std::string(kRoot) + "/" + std::string(relative);
  }
  void write(std::string_view relative, std::string_view bytes) { files.putFile(path(relative), bytes); }
  // The bytes of a file on the drive; empty when there is none.
  std::string read(std::string_view relative) const { return files.contents(path(relative)).value_or(""); }

  MemoryFiles files;
};

// One emulated PC with the whole program's state, its C: drive an empty folder in memory:
//   test::InProcess pc(test::scriptKeys("1000{ENTER}"));
//   pc.drive.write("QUIRVAL/QUIRVAL.NLS", bytes);
//   EXPECT_THROW(runProgram(pc.program), HostStop);
//   EXPECT_EQ(pc.row(3), "...");
struct InProcess {
  explicit InProcess(std::vector<KeyText> keys = {}, Delivery delivery = Delivery::atWaits,
                     Currency currency = Currency::Lire);

  MemoryDrive drive;
  ScriptedDevice device;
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
// Text dumps

// Row (1-based) of a text dump's characters, in UTF-8, trailing spaces removed; empty past the end.
std::string dumpRow(std::string_view dump, int row);
// Row (1-based) of a text dump's 80 colour digits; empty past the end.
std::string dumpColours(std::string_view dump, int row);
// The number of screen rows in a text dump (25, 43 or 60).
int dumpRows(std::string_view dump);

}  // namespace tesorivo::test
