/*
 * Pins down, to the exact character and the exact double, how numbers become text and how text
 * becomes numbers. freeNumberText writes a number without a layout, applyPicture writes values
 * into the fields of a picture, and readNumber and readNumberChecked go the other way. The cases
 * are largely tables run by a loop that prints the failing input, and the tests share only
 * constants and the small wrappers around applyPicture. Expected doubles are compared with
 * EXPECT_EQ, without a tolerance, because a neighbouring double counts as a wrong result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text/errors.hpp"
#include "text/number_reading.hpp"
#include "text/number_writing.hpp"
#include "text/pictures.hpp"

namespace tesorivo {
namespace {

std::string picture(std::string_view pic, std::vector<PictureValue> values) {
  return applyPicture(pic, values);
}

std::string field(std::string_view pic, double value) { return picture(pic, {value}); }

// The text of the fatal error a picture raises, or "" when it raises none.
std::string pictureError(std::string_view pic, std::vector<PictureValue> values) {
  // Only FatalError is caught, so an exception of another type fails the test instead of passing
  // for a refused picture.
  try {
    applyPicture(pic, values);
  } catch (const FatalError& error) {
    return error.text;
  }
  return "";
}

const double kInf = std::numeric_limits<double>::infinity();

// ---- free number text ----

struct FreeCase {
  double value;
  const char* text;
};

TEST(FreeNumberText, WritesTheExamples) {
  // The first character is the sign's place, a space or a minus, and no "0" stands before the
  // point. At most sixteen digits are written, so 0.1 + 0.2 comes out as .3. 1e-16 still fits
  // sixteen decimals, but 1.5e-16 would need seventeen and takes the exponent form.
  const FreeCase cases[] = {
      {0, " 0"},
      {-3, "-3"},
      {1.0 / 3, " .3333333333333333"},
      {100.0 / 3, " 33.33333333333334"},
      {1e15, " 1000000000000000"},
      {1e16, " 1D+16"},
      {1e-16, " .0000000000000001"},
      {1.5e-16, " 1.5D-16"},
      {2.5e-17, " 2.5D-17"},
      {1e100, " 1D+100"},
      {0.1 + 0.2, " .3"},
      {0.27, " .27"},
      {-0.5, "-.5"},
      {1500, " 1500"},
      {1234567.891, " 1234567.891"},
  };
  for (const FreeCase& c : cases) EXPECT_EQ(freeNumberText(c.value), c.text) << c.value;
}

TEST(FreeNumberText, FixedNotationStopsAtSixteenDigitsEitherSide) {
  EXPECT_EQ(freeNumberText(-1234567890123456.0), "-1234567890123456");
  // Seventeen integer digits are one too many for fixed notation, and the exponent form then
  // rounds to sixteen: ...45678 becomes ...457.
  EXPECT_EQ(freeNumberText(12345678901234567.0), " 1.234567890123457D+16");
  EXPECT_EQ(freeNumberText(-1e-17), "-1D-17");
  EXPECT_EQ(freeNumberText(-2.5e-300), "-2.5D-300");
}

TEST(FreeNumberText, WritesTheDoubleATextReadsAsNotTheText) {
  // The double nearest 10^23 lies below it, where sixteen digits still tell it apart.
  EXPECT_EQ(freeNumberText(readNumber("1D+23")), " 9.999999999999999D+22");
  // The next double up is about 1.00000000000000008D+23, which sixteen digits round to a plain 1.
  EXPECT_EQ(freeNumberText(std::nextafter(readNumber("1D+23"), kInf)), " 1D+23");
}

TEST(FreeNumberText, NegativeZeroHasTheSignOfZero) { EXPECT_EQ(freeNumberText(-0.0), " 0"); }

TEST(FreeNumberText, InfinityStaysANumberThatReadsBackAsInfinity) {
  // This is the largest double rounded up to sixteen digits. The rounding takes it past what a
  // double can hold, so reading it back gives infinity, as the next checks need.
  EXPECT_EQ(freeNumberText(kInf), " 1.797693134862316D+308");
  EXPECT_EQ(freeNumberText(-kInf), "-1.797693134862316D+308");
  EXPECT_EQ(readNumber(freeNumberText(kInf)), kInf);
  EXPECT_EQ(readNumber(freeNumberText(-kInf)), -kInf);
  EXPECT_EQ(freeNumberText(std::nan("")), " NaN");
}

// ---- number fields ----

struct FieldCase {
  const char* picture;
  double value;
  const char* text;
};

TEST(PictureNumberField, GivesTheFieldResults) {
  // Halves round away from zero: 2.5 gives 3 and 1500.5 gives 1501, where rounding to even would
  // give 2 and 1500. A minus uses up an integer position, so 12.5 fits "##.####" but -12.5 needs
  // three positions and gets the "%" overflow mark in front.
  const FieldCase cases[] = {
      {"#", 1, "1"},
      {"#", 0, "0"},
      {"##", 7, " 7"},
      {"##", 51, "51"},
      {"##", 2.5, " 3"},
      {"##", 0.3, " 0"},
      {"##.####", 0.27, " 0.2700"},
      {"##.####", 2.5, " 2.5000"},
      {"##.####", -1.5, "-1.5000"},
      {"##.####", -0.27, "-0.2700"},
      {"##.####", 12.5, "12.5000"},
      {"##.####", -12.5, "%-12.5000"},
      {"##.####", 0.00004, " 0.0000"},
      {"######", 150000, "150000"},
      {"######", 1500.5, "  1501"},
      {"######", 1500000, "%1500000"},
      {"###.##", 0.2493765586, "  0.25"},
      {"###.##", 100, "100.00"},
      {"####.#", 0.5, "   0.5"},
      {"####.#", -2, "  -2.0"},
      {"####", 250, " 250"},
      {"####", 0, "   0"},
  };
  for (const FieldCase& c : cases)
    EXPECT_EQ(field(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

TEST(PictureNumberField, RoundsTheDecimalFormNotTheDouble) {
  // The doubles for 2.675 and 1.005 lie slightly below those decimals, so rounding their binary
  // values would give 2.67 and 1.00. A negative value that rounds to zero keeps its minus, as -0.4
  // does.
  const FieldCase cases[] = {
      {"#.##", 2.675, "2.68"},             // the double lies just below 2.675
      {"##.####", 99.99995, "%100.0000"},  // the carry adds a digit in front
      {"#.##", -0.001, "-.00"},            // the sign stays, no room for the "0"
      {"##.##", -0.001, "-0.00"},
      {"####", 0.5, "   1"},
      {"####", -0.4, "  -0"},
      {"#.##", 1.005, "1.01"},
  };
  for (const FieldCase& c : cases)
    EXPECT_EQ(field(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

TEST(PictureNumberField, OverflowSwitchesToExponentFormPastFourMissingPositions) {
  // Missing positions are the integer digits, plus one for a minus, less the positions the field
  // has. 1234567 in "##" lacks 7 - 2 = 5, so it changes form. In exponent form the first position
  // is kept for the sign and the others are filled with digits: "######" has five left, so 1e12
  // becomes 10000D+08.
  const FieldCase cases[] = {
      {"##", 123456, "%123456"},   // four missing
      {"##", 1234567, "% 1D+06"},  // five missing
      {"##", -12345, "%-12345"},   // the sign takes a position
      {"##", -123456, "%-1D+05"},
      {"##.####", 1234567.891, "% 1.2346D+06"},
      {"##.####", 9999999.99, "% 1.0000D+07"},  // rounding carries into the exponent
      {"####.#", -123456789, "%-123.5D+06"},
      {"######", 1e12, "% 10000D+08"},
      {"####", 1e200, "% 100D+198"},  // a three-digit exponent keeps all three
      {"####", 20000000, "%20000000"},
      {"####", 200000000, "% 200D+06"},
  };
  for (const FieldCase& c : cases)
    EXPECT_EQ(field(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

TEST(PictureNumberField, NarrowFieldsStillShowADigitWhenTheyOverflow) {
  // The single position goes to the sign, yet one digit is still written, so the result is wider
  // than the field.
  EXPECT_EQ(field("#", 123456), "% 1D+05");
  EXPECT_EQ(field(".##", 0.25), ".25");
  EXPECT_EQ(field(".##", 2.25), "%2.25");
  // With no integer positions the digits start after the point, and the exponent makes up for it:
  // .12D+06 stands for 123456 rounded to two digits.
  EXPECT_EQ(field(".##", 123456), "% .12D+06");
}

// Zero has no digit before the point (k = 0), so a field without integer positions holds it, as it
// holds a value that rounds to zero.
TEST(PictureNumberField, ZeroFitsAFieldWithoutIntegerPositions) {
  // A true negative zero is written without a minus, unlike -0.001 in the rounding test above,
  // which keeps its sign.
  const FieldCase cases[] = {
      {".##", 0, ".00"},   {".#", -0.0, ".0"},        {".##", 0.001, ".00"},
      {"#.##", 0, "0.00"}, {"##.####", 0, " 0.0000"},
  };
  for (const FieldCase& c : cases)
    EXPECT_EQ(field(c.picture, c.value), c.text) << c.picture << " " << c.value;
  EXPECT_EQ(picture("A.#B", {0.0}), "A.0B");
  // The point belongs to the field, since a "#" follows it; only "A" and "B" are literals,
  // repeated for the second value.
  EXPECT_EQ(picture("A.#B", {0.0, 0.0}), "A.0BA.0B");
}

TEST(PictureNumberField, InfinityOverflowsAndNaNKeepsTheFieldWidth) {
  // Infinity is laid out like the largest double, whose digits 1.79769... round to 1.7977 at four
  // decimals.
  EXPECT_EQ(field("##.####", kInf), "% 1.7977D+308");
  EXPECT_EQ(field("##.####", -kInf), "%-1.7977D+308");
  EXPECT_EQ(field("####", std::nan("")), " NaN");
  // The three letters do not fit one position, so they get the overflow mark instead of being cut.
  EXPECT_EQ(field("#", std::nan("")), "%NaN");
}

// ---- pieces and repetition ----

TEST(PictureLayout, TextFieldsCutOrPadToTheirWidth) {
  // The width counts both backslashes: two with two spaces between them make a field of four, and
  // two side by side make a field of two.
  EXPECT_EQ(picture("\\  \\", {std::string("Banca Uno")}), "Banc");
  EXPECT_EQ(picture("\\  \\", {std::string("ab")}), "ab  ");
  EXPECT_EQ(picture("\\\\|", {std::string("xyz")}), "xy|");
  EXPECT_EQ(picture("\\          \\|", {std::string("")}), "            |");
}

TEST(PictureLayout, ReadsPiecesLeftToRight) {
  // A lone backslash and a point without a "#" after it are literal characters.
  EXPECT_EQ(picture("\\x L. ##", {7.0}), "\\x L.  7");
  // A second point ends the field and starts another.
  EXPECT_EQ(picture("##.##.##", {1.5, 0.25}), " 1.50.25");
  // A point right after the run is the field's own.
  EXPECT_EQ(picture("##.|", {12.0}), "12.|");
  // The first pair of backslashes is a text field of three. The last backslash has no partner, so
  // it is printed as it stands.
  EXPECT_EQ(picture("\\ \\## \\x", {std::string("ab"), 3.0}), "ab  3 \\x");
}

TEST(PictureLayout, RepeatsThePictureForExtraValues) {
  EXPECT_EQ(picture("Op. ##|", {7.0, 51.0}), "Op.  7|Op. 51|");
  EXPECT_EQ(picture("<##>", {1.0, 2.0, 3.0}), "< 1>< 2>< 3>");
}

TEST(PictureLayout, StopsWhenTheValuesRunOut) {
  // Literal text is written up to the first field that has no value, so "b " appears but "c" does
  // not.
  EXPECT_EQ(picture("a ## b ## c", {7.0}), "a  7 b ");
  // Without values nothing is written, not even the leading literal. In the same way, a repeated
  // picture does not start another round once its values are used up.
  EXPECT_EQ(picture("a ## b", {}), "");
}

TEST(PictureLayout, RefusesBadPicturesAndValues) {
  // A picture must contain at least one field; literals alone, including a lone backslash, are
  // refused.
  EXPECT_EQ(pictureError("", {1.0}), "Illegal function call");
  EXPECT_EQ(pictureError("L. %", {1.0}), "Illegal function call");
  EXPECT_EQ(pictureError("\\x", {std::string("a")}), "Illegal function call");
  EXPECT_EQ(pictureError(std::string(25, '#'), {1.0}), "Illegal function call");
  // The point counts towards the limit of 24 positions: 12 + 1 + 12 is 25 and is refused, while 11
  // + 1 + 12 below is accepted.
  EXPECT_EQ(pictureError(std::string(12, '#') + "." + std::string(12, '#'), {1.0}), "Illegal function call");
  // The second field is too long, and the picture is refused even though the only value belongs to
  // the first.
  EXPECT_EQ(pictureError("## " + std::string(25, '#'), {1.0}), "Illegal function call");
  EXPECT_EQ(pictureError(std::string(24, '#'), {1.0}), "");
  EXPECT_EQ(pictureError(std::string(11, '#') + "." + std::string(12, '#'), {1.0}), "");
  EXPECT_EQ(pictureError("##", {std::string("7")}), "Type mismatch");
  EXPECT_EQ(pictureError("\\ \\", {7.0}), "Type mismatch");
  // The first value suits its field; the error comes from the second, a text meeting a number
  // field.
  EXPECT_EQ(pictureError("\\ \\ ##", {std::string("a"), std::string("b")}), "Type mismatch");
}

// ---- the system's pictures ----

const char* const kLongRow =
    "# ## \\          \\ \\          \\ ##.#### %   ##.#### %  L. ###### L. ##### n. ####";
// The long row without its two leading number fields, which makes it five columns shorter.
const char* const kShortRow =
    "\\          \\ \\          \\ ##.#### %   ##.#### %  L. ###### L. ##### n. ####";

struct PictureCase {
  const char* picture;
  std::vector<PictureValue> values;
  std::string text;
};

TEST(SystemPictures, WriteTypicalValues) {
  using S = std::string;
  // The "%" after a number here is literal text from the picture, not the overflow mark, which
  // goes in front of a number. Names are padded to twelve columns, so "Banca Uno" is followed by
  // three spaces of padding and one from the picture.
  const PictureCase cases[] = {
      {kLongRow,
       {1.0, 12.0, S("Banca Uno"), S("Conto Base"), 2.5, 12.5, 150000.0, 1500.0, 250.0},
       "1 12 Banca Uno    Conto Base    2.5000 %   12.5000 %  L. 150000 L.  1500 n.  250"},
      {kShortRow,
       {S("Banca Uno"), S("Conto Base"), 0.27, -1.5, 150000.0, 1500.0, 250.0},
       "Banca Uno    Conto Base    0.2700 %   -1.5000 %  L. 150000 L.  1500 n.  250"},
      {"###.## %", {0.2493765586}, "  0.25 %"},
      {"                                   0         ####.# M",
       {50.0},
       S(35, ' ') + "0" + S(9, ' ') + "  50.0 M"},
      {"####.# M |                         |            |           | ###.# M",
       {2500.0, 125.0},
       "2500.0 M |                         |            |           | 125.0 M"},
      {"                  ####.# M         0", {-50.0}, S(18, ' ') + " -50.0 M         0"},
      {"####.# M |            |            |            |           | ###.# M",
       {1200.0, 300.0},
       "1200.0 M |            |            |            |           | 300.0 M"},
      {"#### Op.-", {250.0}, " 250 Op.-"},
  };
  for (const PictureCase& c : cases) EXPECT_EQ(applyPicture(c.picture, c.values), c.text) << c.picture;
}

TEST(SystemPictures, LongRowFillsEightyColumnsUntilAFieldOverflows) {
  using S = std::string;
  std::vector<PictureValue> row{1.0,      3.0,    S("Banca Uno"), S("Conto Base"), 0.27, 12.5,
                                150000.0, 1500.0, 250.0};
  EXPECT_EQ(applyPicture(kLongRow, row).size(), 80u);

  // Index 6 is the value for the "######" field, and seven digits do not fit it.
  row[6] = 1500000.0;
  const std::string text = applyPicture(kLongRow, row);
  // Eight characters in a six-wide field: the rest of the row moves two columns right.
  ASSERT_EQ(text.size(), 82u);
  // The field starts at offset 57: 31 columns up to the first "##.####", 23 for the two such
  // fields with the text after them, and 3 for "L. ".
  EXPECT_EQ(text.substr(57, 8), "%1500000");
  EXPECT_EQ(text.substr(65), " L.  1500 n.  250");
}

// ---- reading rule ----

struct ReadCase {
  const char* text;
  double value;
};

TEST(ReadNumber, ReadsTheExamples) {
  // Spaces are skipped even inside a number, so "+ 1 . 5 e 1" is 15, while a comma or a second
  // point ends it. Text without digits reads as 0, and an exponent needs digits before it: "e5" is
  // 0, not 100000.
  const ReadCase cases[] = {
      {"1 000", 1000}, {"12,5", 12},
      {"abc", 0},      {"", 0},
      {".5", 0.5},     {"1D3", 1000},
      {"12abc", 12},   {" 4.5 ", 4.5},
      {"1e3", 1000},   {"2%", 2},
      {"-", 0},        {".", 0},
      {"0.1", 0.1},    {"-2.5E+1", -25},
      {"1d-2", 0.01},  {"+ 1 . 5 e 1", 15},
      {"\t\r\n7", 7},  {"3e", 3},
      {"1.5.5", 1.5},  {"007", 7},
      {"e5", 0},       {" .3333333333333333", 0.3333333333333333},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(readNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadNumber, ReadsWholeNumbersAfterAnAmpersand) {
  // Without a letter the digits are octal: &17 is 8 + 7 = 15, and &18 stops before the 8. A space
  // after the "H" ends the number, unlike in decimal text. Values are unsigned, so &HFFFFFFFF is
  // 4294967295 and not -1, and leading zeros do not count as excess digits.
  const ReadCase cases[] = {
      {"&H1F", 31},
      {"&h1f", 31},
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},
      {" &18", 1},
      {"&H 1F", 0},
      {"&", 0},
      {"&HFFFFFFFF", 4294967295.0},
      {"&Hzz", 0},
      {"&H00000000001", 1},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(readNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadNumber, UsesOnlyEighteenSignificantDigits) {
  // The nineteenth digit on would round this up to the next double after 1.
  EXPECT_EQ(readNumber("1.000000000000000111023"), 1.0);
  // Here the digits end at the eighteenth, so all of them count, and the value lies nearer to the
  // next double than to 1.
  EXPECT_EQ(readNumber("1.00000000000000012"), std::nextafter(1.0, 2.0));
  // Integer digits past the eighteenth count as zeros.
  EXPECT_EQ(readNumber("12345678901234567891"), 12345678901234567800.0);
  // Leading zeros are not significant: the eighteen digits start at the first 1, and the final 999
  // is dropped.
  EXPECT_EQ(readNumber("0.000123456789012345678999"), 0.000123456789012345678);
}

TEST(ReadNumber, GivesInfinityBeyondADouble) {
  EXPECT_EQ(readNumber("1e400"), kInf);
  // The exponent has twenty digits, more than a 64-bit integer holds, and must still come out as
  // huge instead of wrapping round.
  EXPECT_EQ(readNumber("-1D99999999999999999999"), -kInf);
  // The limit for hexadecimal is 32 bits, not the range of a double: 4294967296 would fit a double
  // exactly but reads as infinity.
  EXPECT_EQ(readNumber("&H100000000"), kInf);
  EXPECT_EQ(readNumber("1e-400"), 0);
  // Checked through the sign bit because -0.0 == 0.0 is true, so EXPECT_EQ could not tell them
  // apart.
  EXPECT_FALSE(std::signbit(readNumber("-0")));
  EXPECT_EQ(readNumber(std::string(400, '9')), kInf);
  EXPECT_EQ(readNumber("." + std::string(400, '0') + "1"), 0);
}

// The end is the index just past the last character taken, so it also shows whether a type sign or
// a space was consumed.
struct CheckedCase {
  const char* text;
  double value;
  NumberStatus status;
  std::size_t end;
  bool hasDigits;
};

TEST(ReadNumberChecked, ReportsWhatItTookAndWhatItRefused) {
  using enum NumberStatus;
  // A "%" accepts -32768 to 32767 and "&" accepts -2147483648 to 2147483647, in both cases only
  // without a point or exponent: "1.0&" is refused although it is whole. A refused number still
  // reports its value and takes in the sign. Overflow comes before a mismatch, as "1e400%" shows.
  // Without digits a type sign is left alone, so "-%" ends at 1.
  const CheckedCase cases[] = {
      {"2%", 2, Ok, 2, true},
      {"2 %  ", 2, Ok, 3, true},
      {"2.5%", 2.5, TypeMismatch, 4, true},
      {"1.0&", 1, TypeMismatch, 4, true},
      {"1e2%", 100, TypeMismatch, 4, true},
      {"32767%", 32767, Ok, 6, true},
      {"-32768%", -32768, Ok, 7, true},
      {"32768%", 32768, TypeMismatch, 6, true},
      {"2147483647&", 2147483647, Ok, 11, true},
      {"-2147483648&", -2147483648.0, Ok, 12, true},
      {"2147483648&", 2147483648.0, TypeMismatch, 11, true},
      {"2.5#", 2.5, Ok, 4, true},
      {"2.5!", 2.5, Ok, 4, true},
      {"&HFF%", 255, Ok, 5, true},
      {"&H8000%", 32768, TypeMismatch, 7, true},
      {"1e400", kInf, Overflow, 5, true},
      {"-1D999#", -kInf, Overflow, 7, true},
      {"1e400%", kInf, Overflow, 6, true},
      {"&H100000000", kInf, Overflow, 11, true},
      {" 4.5 ", 4.5, Ok, 4, true},
      {"1 000", 1000, Ok, 5, true},
      {"12,5", 12, Ok, 2, true},
      {"12abc", 12, Ok, 2, true},
      {"abc", 0, Ok, 0, false},
      {"", 0, Ok, 0, false},
      {"   ", 0, Ok, 3, false},
      {"-", 0, Ok, 1, false},
      {" .", 0, Ok, 2, false},
      {"-%", 0, Ok, 1, false},
      {"e5", 0, Ok, 0, false},
      {"1e+", 1, Ok, 3, true},
      {"&H", 0, Ok, 2, false},
      {"&H1F x", 31, Ok, 4, true},
  };
  for (const CheckedCase& c : cases) {
    const NumberReading r = readNumberChecked(c.text);
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(r.status, c.status) << '"' << c.text << '"';
    EXPECT_EQ(r.end, c.end) << '"' << c.text << '"';
    EXPECT_EQ(r.hasDigits, c.hasDigits) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace tesorivo
