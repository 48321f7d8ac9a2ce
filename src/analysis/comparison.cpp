/*
 * Turns a typed count into the last compared index: "12" gives 11.
 */
#include "analysis/comparison.hpp"

#include "text/number_reading.hpp"

namespace tesorivo {

double comparedIndexOfCount(std::string_view count) { return readNumber(count) - 1; }

}  // namespace tesorivo
