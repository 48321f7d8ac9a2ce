#pragma once
// What the comparison menu's choices set, for callers that make the choice without the menu.
#include <string_view>

namespace tesorivo {

// Choice '2': the count as typed, fractions included, less one; the chart screen bounds it.
double comparedIndexOfCount(std::string_view count);
// Choices '3' and '4': the first 3 and the first 12 records.
inline constexpr double kFirstThreeIndex = 2;
inline constexpr double kFirstTwelveIndex = 11;

}  // namespace tesorivo
