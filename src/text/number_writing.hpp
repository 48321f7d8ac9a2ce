#pragma once
#include <string>

namespace tesorivo {

// The free number text: sign position, digits, no fixed width (" .27", "-3", " 1D+16").
std::string freeNumberText(double value);

}  // namespace tesorivo
