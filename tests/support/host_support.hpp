#pragma once
// Helpers of the host tests: running the built executable headless, and reading back PNGs.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/frame.hpp"
#include "support/test_support.hpp"

namespace tesorivo::test {

// A key text's bytes as numbers ("0 72 " for Up), for failure messages.
std::string keyCodes(const std::string& key);

// ---------------------------------------------------------------------------------------------
// The executable

struct ProcessResult {
  int exitStatus = -1;  // -1: ended by a signal or killed after the time limit
  std::string standardOutput;
  std::string standardError;
};

// Runs the built tesorivo with the arguments, standard input from /dev/null. environment entries
// "NAME=value" set a variable, "NAME" removes it; everything else is inherited but the language
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): LANG=C.UTF-8, or only what the entries set.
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
// --text-dump=...` plus the extra arguments, with the key script written to a file (bytes exact), in
// the environment as runTesorivo takes it.
HeadlessRun runHeadless(const std::filesystem::path& driveC, std::string_view keyScript,
                        const std::vector<std::string>& extraArguments = {},
                        const std::vector<std::string>& environment = {});

// ---------------------------------------------------------------------------------------------
// Frames and PNGs

// A frame of the size with every pixel colour 0, as the displays' tests start from.
inline IndexedFrame blankFrame(int width, int height) {
  IndexedFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  return frame;
}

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

// Another run holding a drive: a child process that claims the drive folder and waits until the
// object goes (or stop()), as a second Tesorivo on the same book would.
class DriveHolder {
 public:
  explicit DriveHolder(const std::filesystem::path& driveRoot);
  ~DriveHolder();
  DriveHolder(const DriveHolder&) = delete;
  DriveHolder& operator=(const DriveHolder&) = delete;

  bool claimed() const { return claimed_; }
  long pid() const { return pid_; }
  // Kills the child: its claim goes with it.
  void stop();

 private:
  long pid_ = -1;
  bool claimed_ = false;
};

}  // namespace tesorivo::test
