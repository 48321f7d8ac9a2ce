// The chart screen's text: the compared accounts as the map's legend, and the scales.
#include "charts/chart_text.hpp"

#include <string_view>

#include "book/account_table.hpp"
#include "charts/chart_geometry.hpp"

namespace tesorivo {

namespace {

// The 0 falls in the 36th character, over a bar of the scale line below. With cells 8 pixels wide
// it starts at pixel 35 * 8 = 280, where the chart passes draw a balance factor of 0. Shifting a
// picture by one character therefore parts the scale from the map.
constexpr std::string_view kBalanceRight = "                                   0         ####.# M";
constexpr std::string_view kScaleRight =
    "####.# M |                         |            |           | ###.# M";
constexpr std::string_view kBalanceLeft = "                  ####.# M         0";
constexpr std::string_view kScaleLeft =
    "####.# M |            |            |            |           | ###.# M";
// The same in thousands of euros, in the same widths.
constexpr std::string_view kBalanceRightEuro = "                                   0         ####.# k";
constexpr std::string_view kScaleRightEuro =
    "####.# k |                         |            |           | ###.# k";
constexpr std::string_view kBalanceLeftEuro = "                  ####.# k         0";
constexpr std::string_view kScaleLeftEuro =
    "####.# k |            |            |            |           | ###.# k";
constexpr std::string_view kOperationsLabel = "#### Op.-";

// One choice of currency picks all four pictures together, so a balance line in one unit can't
// meet a scale line in the other.
struct ScalePictures {
  std::string_view balanceRight, scaleRight, balanceLeft, scaleLeft;
};
constexpr ScalePictures kLireScales{kBalanceRight, kScaleRight, kBalanceLeft, kScaleLeft};
constexpr ScalePictures kEuroScales{kBalanceRightEuro, kScaleRightEuro, kBalanceLeftEuro, kScaleLeftEuro};

// A balance of 5000000 lire is shown as 5.0 under M. In euros the amounts pass through amountIn
// first and are then divided by 1000. The left end is the right end negated. A balance that is not
// a number fails both sign tests below, so neither layout is written.
void writeScales(TextWriter& text, const UsageProfile& profile, Currency currency) {
  const double balance = profile.averageBalance;
  const bool euro = currency == Currency::Euro;
  const ScalePictures& pictures = euro ? kEuroScales : kLireScales;
  // The map's edges stand at -200% and 200% of the balance in whole hundreds of lire.
  const double shown = euro ? amountIn(balance, currency) / 1000 : balance / 1000000;
  const double rightEnd =
      euro ? amountIn(200 * profile.balanceHundreds, currency) / 1000 : profile.balanceHundreds * kScaleStep;
  const double leftEnd = euro ? -rightEnd : -profile.balanceHundreds * kScaleStep;
  text.setColour(11);
  // A balance of exactly 0 writes both layouts, the second over the first.
  if (balance >= 0) {
    text.placeCursor(23, 1);
    text.writeWithPicture(pictures.balanceRight, {shown}, true);
    text.placeCursor(24, 1);
    text.writeWithPicture(pictures.scaleRight, {leftEnd, rightEnd}, true);
  }
  if (balance <= 0) {
    text.placeCursor(23, 1);
    text.writeWithPicture(pictures.balanceLeft, {shown}, true);
    text.placeCursor(24, 1);
    text.writeWithPicture(pictures.scaleLeft, {leftEnd, rightEnd}, true);
  }
}

// The three operations labels stand for 0, 100 and 200 times operationsHundreds: with 3 hundreds
// they read 0, 300 and 600.
void writeChartLabels(TextWriter& text, const UsageProfile& profile) {
  const double hundreds = profile.operationsHundreds;
  text.setColour(3);
  text.placeCursor(20, 70);
  text.writeLine("Grafico 2D");
  text.placeCursor(25, 1);
  text.writeWithPicture(kOperationsLabel, {0.0}, true);
  text.placeCursor(30, 70);
  text.writeLine("Grafico 3D");
  text.placeCursor(41, 1);
  text.writeWithPicture(kOperationsLabel, {hundreds * 100}, true);
  text.placeCursor(57, 1);
  text.writeWithPicture(kOperationsLabel, {200 * hundreds}, true);
}

}  // namespace

// The negated test sends NaN to 2, where last < 2 would let it through both tests. 1.5 becomes 2,
// 4.7 stays 4.7 and infinity becomes 11.
double cappedComparedIndex(double last) {
  if (!(last >= 2)) last = 2;
  if (last > 11) last = 11;
  return last;
}

void writeChartText(TextWriter& text, Comparison& comparison, const AccountBook& book,
                    const UsageProfile& profile, Currency currency) {
  text.clearScreen();
  const double last = cappedComparedIndex(comparison.lastComparedIndex);
  // The capped value is stored back because the passes judge the records by this same comparison,
  // so the text must be written before they run. With 4.7 the loop below writes rows 0 to 4, five
  // records.
  comparison.lastComparedIndex = last;
  writeLegendHeader(text);
  // A fractional last index keeps its whole part of rows.
  for (int i = 0; i <= last; ++i) writeAccountRowShort(text, book, i, currency);
  writeScales(text, profile, currency);
  writeChartLabels(text, profile);
}

}  // namespace tesorivo
