#include "text/money.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "text/number_reading.hpp"
#include "text/number_writing.hpp"
#include "text/pictures.hpp"

namespace tesorivo {
namespace {

// The euro amount of a lire amount as the screens and the reports show it, with a dot.
std::string shownEuros(double lire) {
  const std::optional<Cents> cents = centsOf(amountIn(lire, Currency::Euro));
  return cents ? plainText(*cents) : "none";
}

// Typed euros, the lire the book keeps (as the account file writes them), and the euros shown again.
struct Conversion {
  double euros;
  const char* lireInFile;
  const char* shown;
};

TEST(Money, EurosBecomeLireAtTheFixedRateAndComeBackToTheCent) {
  const Conversion cases[] = {
      {0, " 0", "0.00"},
      {0.01, " 19.3627", "0.01"},
      {0.90, " 1742.643", "0.90"},
      {4.00, " 7745.08", "4.00"},
      {8500, " 16458295", "8500.00"},
      {1000000, " 1936270000", "1000000.00"},
      {-8500, "-16458295", "-8500.00"},  // a negative balance
      {-0.90, "-1742.643", "-0.90"},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.euros);
    const double lire = lireOf(c.euros, Currency::Euro);
    EXPECT_EQ(freeNumberText(lire), c.lireInFile);
    EXPECT_EQ(shownEuros(lire), c.shown);
    // As a saved book gives the amount back.
    EXPECT_EQ(shownEuros(readNumber(c.lireInFile)), c.shown);
  }
}

TEST(Money, LireAreLireAndKeepTheirBits) {
  for (double lire : {0.0, -0.0, 1500.0, 1742.643, -3.0, 1e300}) {
    EXPECT_EQ(std::signbit(lireOf(lire, Currency::Lire)), std::signbit(lire));
    EXPECT_EQ(lireOf(lire, Currency::Lire), lire);
    EXPECT_EQ(amountIn(lire, Currency::Lire), lire);
    EXPECT_EQ(amountText(lire, Currency::Lire), freeNumberText(lire));
  }
  EXPECT_EQ(currencySign(Currency::Lire), "L.");
  EXPECT_EQ(currencySign(Currency::Euro), "\xD5");  // the euro sign of CP858
}

TEST(Money, HalfACentRoundsUpAsTheScreensFieldsRound) {
  struct Case {
    double lire;
    const char* shown;
  };
  // 9.68135 lire are 0.005 euros: in 16 digits a half cent, which goes up, whichever side of it the
  // double of the division falls.
  const Case cases[] = {
      {9.68135, "0.01"},    {9.6813, "0.00"},    {-9.68135, "-0.01"},
      {-9.6813, "0.00"},  // no negative zero
      {1945.95135, "1.01"}, {1945.9513, "1.00"}, {19.3627 * 2.5, "0.03"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownEuros(c.lire), c.shown) << c.lire;
    // The same as the account table's field shows it, sign and all.
    const double euros = amountIn(c.lire, Currency::Euro);
    const PictureValue value = euros;
    std::string field = applyPicture("##.##", std::span<const PictureValue>(&value, 1));
    field.erase(0, field.find_first_not_of(' '));
    if (field == "-0.00") field = "0.00";
    EXPECT_EQ(field, c.shown) << c.lire;
  }
}

TEST(Money, ItalianTextGroupsThousandsWithDotsAndTakesACommaForTheCents) {
  struct Case {
    double euros;
    const char* plain;
    const char* italian;
  };
  const Case cases[] = {
      {0, "0.00", "0,00"},
      {0.9, "0.90", "0,90"},
      {999.99, "999.99", "999,99"},
      {1234.56, "1234.56", "1.234,56"},
      {-1234.56, "-1234.56", "-1.234,56"},
      {1000000, "1000000.00", "1.000.000,00"},
      {123456789.125, "123456789.13", "123.456.789,13"},
      {-0.004, "0.00", "0,00"},
  };
  for (const Case& c : cases) {
    const std::optional<Cents> cents = centsOf(c.euros);
    ASSERT_TRUE(cents);
    EXPECT_EQ(plainText(*cents), c.plain) << c.euros;
    EXPECT_EQ(italianText(*cents), c.italian) << c.euros;
  }
  EXPECT_FALSE(centsOf(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(centsOf(std::nan("")));
}

TEST(Money, AmountOnItsOwnHasASignPositionAndTwoDecimals) {
  EXPECT_EQ(amountText(7745.08, Currency::Euro), " 4.00");
  EXPECT_EQ(amountText(-1742.643, Currency::Euro), "-0.90");
  EXPECT_EQ(amountText(0, Currency::Euro), " 0.00");
  EXPECT_EQ(amountText(lireOf(12345678.9, Currency::Euro), Currency::Euro), " 12345678.90");
  // Where two decimals would take more digits than a number is read with, the free number text.
  EXPECT_EQ(amountText(1e300, Currency::Euro), freeNumberText(1e300 / kLirePerEuro));
  EXPECT_EQ(amountText(std::numeric_limits<double>::infinity(), Currency::Euro),
            freeNumberText(std::numeric_limits<double>::infinity()));
}

TEST(Money, RoundedToCentsIsTheShownAmount) {
  EXPECT_EQ(roundedToCents(amountIn(1742.643, Currency::Euro)), 0.9);
  EXPECT_EQ(roundedToCents(amountIn(9.68135, Currency::Euro)), 0.01);
  EXPECT_EQ(roundedToCents(-0.004), 0.0);
  EXPECT_FALSE(std::signbit(roundedToCents(-0.004)));
  EXPECT_EQ(roundedToCents(-1234.565), -1234.57);
  EXPECT_EQ(roundedToCents(1e20), 1e20);  // no cents at that size
}

}  // namespace
}  // namespace tesorivo
