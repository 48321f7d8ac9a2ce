#pragma once
// The chart screen's text: the compared accounts as the map's legend, and the scales.
#include "analysis/usage_profile.hpp"
#include "analysis/yield_model.hpp"
#include "book/account_book.hpp"
#include "text/money.hpp"
#include "text/text_writer.hpp"

namespace tesorivo {

// Three to twelve records fit the legend and the colours: lastComparedIndex held to 2 to 11, a
// fraction kept. Anything not a number counts as too few.
double cappedComparedIndex(double last);

// Clears the screen, caps the comparison's lastComparedIndex and writes the legend of the compared
// records, the balance scales and the labels of the two plots; amounts in the currency, the scales
// in millions of lire or thousands of euros.
void writeChartText(TextWriter& text, Comparison& comparison, const AccountBook& book,
                    const UsageProfile& profile, Currency currency);

}  // namespace tesorivo
