#pragma once
// The first run of an installed program: the default drive folder made once, with the sample book in
// it, so that a new user starts on accounts rather than on "Path not found".
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tesorivo {

// Where the sample book may be, best first: the share folder beside the executable's bin folder
// (so a moved install tree still finds its own), the share folder of the prefix the program was built
// for, and the source tree's data folder for a build that was never installed.
std::vector<std::filesystem::path> sampleBookPlaces(const std::filesystem::path& executable);

// The host folder of drive C: when none is given: $XDG_DATA_HOME/tesorivo/C, else
// ~/.local/share/tesorivo/C; nothing without a home folder.
std::optional<std::filesystem::path> defaultDriveC();

// The running executable as the system knows it; empty when it cannot tell.
std::filesystem::path runningExecutable();

struct FirstRunSeed {
  enum class Outcome {
    LeftAlone,     // a drive folder was given, or the default one (or anything by its name) exists
    Seeded,        // the default drive folder now holds QUIRVAL\QUIRVAL.NLS
    NoSampleBook,  // none of the places holds one: nothing was made
    Failed,        // the folder could not be made: nothing was left behind
  };
  Outcome outcome = Outcome::LeftAlone;
  std::string note;  // for standard error, once; empty when there is nothing to say
};

// Makes the default drive folder with QUIRVAL\QUIRVAL.NLS copied from the first sample book found,
// when no drive folder was given and nothing exists yet by the default folder's name. The folder is
// assembled beside its final name and moved there in one step, so an interrupted first run leaves
// either no folder (and the next run tries again) or a complete one; an existing folder, even an
// empty one, is never entered, and so no book is ever replaced. The work folders that killed first
// runs left beside it are removed first, once their process is gone.
FirstRunSeed seedFirstRun(const std::optional<std::filesystem::path>& givenDrive,
                          const std::filesystem::path& defaultDrive,
                          const std::vector<std::filesystem::path>& samplePlaces);

}  // namespace tesorivo
