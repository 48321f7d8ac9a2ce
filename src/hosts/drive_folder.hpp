#pragma once
#include <filesystem>
#include <optional>

namespace tesorivo {

// The host folder that stands for drive C: when none is given: $XDG_DATA_HOME/tesorivo/C when that
// is an absolute path, else ~/.local/share/tesorivo/C; none without a home folder.
std::optional<std::filesystem::path> defaultDriveC();

}  // namespace tesorivo
