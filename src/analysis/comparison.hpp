#pragma once
// What the comparison menu's choice '2' sets, for callers that make the choice without the menu.
#include <string_view>

namespace tesorivo {

// Choice '2': the count as typed, fractions included, less one; the chart bounds it.
double comparedIndexOfCount(std::string_view count);

}  // namespace tesorivo
