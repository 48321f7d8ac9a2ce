#pragma once
// Where the window's screenshots go and how they are named.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/frame.hpp"

namespace tesorivo {

// The folder for screenshots when none was given: tesorivo/ in the user's pictures folder, which is
// what `xdg-user-dir PICTURES` answered (`xdgPictures`) when that is a folder of its own, else
// ~/Pictures. Nothing without a home.
std::optional<std::filesystem::path> defaultScreenshotFolder(const char* home,
                                                             const std::optional<std::string>& xdgPictures);

// What `xdg-user-dir PICTURES` prints, without its line end; nothing when the command is missing,
// fails or takes longer than a moment.
std::optional<std::string> askXdgPicturesFolder();

// The name of a shot taken at that local time: tesorivo-YYYYMMDD-HHMMSS.png, or with -2, -3... for
// the second and later one of the same second (`attempt` 1, 2, 3...).
std::string screenshotName(const std::tm& local, int attempt);

struct SavedScreenshot {
  bool saved = false;
  std::filesystem::path path;  // the file written, or the folder it could not be written in
  std::string error;           // why not
};
// Writes the frame as a PNG under a new name in the folder, making the folder first if need be;
// never replaces a file.
SavedScreenshot saveScreenshot(const IndexedFrame& frame, const std::filesystem::path& folder,
                               std::time_t when);

}  // namespace tesorivo
