#pragma once
// The report as a spreadsheet: the ranking and the regions on sheets of their own, the profile on a
// third, and the map as a picture on a fourth when there is one. Numbers are numbers (lire with a
// number format, shares as percentages of the grid), names are text cells in UTF-8, and the headings
// are in the user's language.
#include <filesystem>
#include <optional>
#include <string>

#include "report/report.hpp"

namespace tesorivo {

// Writes the workbook to path as every output is written (a copy put in place whole, or a new
// file); mapPng, when given, is the map's PNG. Empty when done, else why not.
std::string writeReportXlsx(const Report& report, const std::optional<std::string>& mapPng,
                            const std::filesystem::path& path);

}  // namespace tesorivo
