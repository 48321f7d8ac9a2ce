#pragma once
// The whole chart as the key wait after its ninth pass finds it: the text, then the nine passes.
#include "charts/chart_passes.hpp"
#include "charts/chart_text.hpp"

namespace tesorivo {

// Draws onto the writer's screen, which must be the pixel screen, its text's amounts in the currency.
// False when the gate stopped it.
inline bool drawChart(TextWriter& text, ChartDrawings& drawings, Comparison& comparison,
                      const AccountBook& book, const UsageProfile& profile, Currency currency,
                      ChartPassGate& gate) {
  writeChartText(text, comparison, book, profile, currency);
  return drawChartPasses(text.screen(), drawings, comparison, book, profile, gate);
}

}  // namespace tesorivo
