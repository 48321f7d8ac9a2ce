#pragma once
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tesorivo {

// A picture of numeric and text fields applied to values. Throws FatalError "Illegal function call"
// for a picture without a field or a numeric field over 24 positions, "Type mismatch" for a value
// of the wrong kind.
using PictureValue = std::variant<double, std::string>;
std::string applyPicture(std::string_view picture, std::span<const PictureValue> values);

}  // namespace tesorivo
