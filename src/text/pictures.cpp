/*
 * Expands a picture string into text by cutting it into literals, numeric fields and text fields,
 * and giving each value the next field in turn. One scanner, pieceAt, serves both the check made
 * before any output and the writing pass, so both see the same field boundaries. The writing pass
 * copies literals until it meets a field, formats the value there, and returns to the picture's
 * start when values outlast the fields. Numbers are rounded in decimal digits, then aligned,
 * marked with "%" when too wide, or written with an exponent.
 */
#include "text/pictures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "text/decimal_form.hpp"
#include "text/errors.hpp"

namespace tesorivo {
namespace {

using decimal::addOneToLast;
using decimal::DecimalForm;
using decimal::FixedDigits;
using decimal::roundToPlaces;

// Also bounds the digit buffer in appendExponentField, so checkPicture must run before any numeric
// field is written.
constexpr int kMaxFieldWidth = 24;
static_assert(kMaxFieldWidth <= decimal::kMaxPlaces, "a field's decimals are rounded by roundToPlaces");
constexpr const char* kWhere = "applyPicture";

enum class PieceKind { Literal, Numeric, Text, End };

struct Piece {
  PieceKind kind = PieceKind::End;
  std::size_t end = 0;  // just past the piece
  int before = 0;       // numeric: digits before the point
  int after = 0;        // numeric: digits after the point
  bool point = false;
  // Counts every position of a field: each '#' and the point, or both backslashes and the blanks
  // between them.
  int width = 0;
};

// Returns End only at or past the picture's end; otherwise the piece is at least one character
// long, so callers' loops advance.
Piece pieceAt(std::string_view picture, std::size_t pos) {
  Piece piece;
  const std::size_t size = picture.size();
  if (pos >= size) {
    piece.end = size;
    return piece;
  }
  const char c = picture[pos];
  // A point opens a field only when a '#' follows; elsewhere it is a literal.
  if (c == '#' || (c == '.' && pos + 1 < size && picture[pos + 1] == '#')) {
    piece.kind = PieceKind::Numeric;
    std::size_t j = pos;
    for (; j < size; ++j) {
      if (picture[j] == '#') {
        ++(piece.point ? piece.after : piece.before);
      } else if (picture[j] == '.' && !piece.point) {
        // A second point ends the field, while a point right after a '#' belongs to it even with
        // no decimals: "##." has before 2, after 0, width 3.
        piece.point = true;
      } else {
        break;
      }
    }
    piece.end = j;
    piece.width = static_cast<int>(j - pos);
    return piece;
  }
  if (c == '\\') {
    std::size_t j = pos + 1;
    while (j < size && picture[j] == ' ') ++j;
    // A backslash without a partner across blanks alone falls through and is copied as a literal.
    if (j < size && picture[j] == '\\') {
      piece.kind = PieceKind::Text;
      piece.end = j + 1;
      piece.width = static_cast<int>(j + 1 - pos);
      return piece;
    }
  }
  piece.kind = PieceKind::Literal;
  piece.end = pos + 1;
  return piece;
}

void checkPicture(std::string_view picture) {
  bool anyField = false;
  for (std::size_t pos = 0; pos < picture.size();) {
    const Piece piece = pieceAt(picture, pos);
    if (piece.kind == PieceKind::Numeric && piece.width > kMaxFieldWidth) illegalFunctionCall(kWhere);
    if (piece.kind != PieceKind::Literal) anyField = true;
    pos = piece.end;
  }
  if (!anyField) illegalFunctionCall(kWhere);
}

// "%", then the sign position, the leading significant digits, the decimals and a "D" exponent.
void appendExponentField(std::string& out, const DecimalForm& form, const Piece& field) {
  // One position before the point is given up to the sign.
  int leading = std::max(field.before - 1, 0);
  if (leading + field.after == 0) leading = 1;  // a field too narrow for any digit still shows one
  const int shown = leading + field.after;

  std::array<char, kMaxFieldWidth + 1> digits{};
  std::fill(digits.begin(), digits.begin() + shown, '0');
  std::copy_n(form.digits.begin(), std::min(form.count, shown), digits.begin());
  int top = form.top();
  // Rounds from the unrounded digits; the count test comes first so that no digit past the form's
  // count is read.
  const bool roundUp = form.count > shown && form.digits[shown] >= '5';
  // A carry out of the first digit, as when 99 becomes 100, leaves a leading 1 and raises the
  // exponent by one.
  if (roundUp && addOneToLast(digits.data(), shown)) {
    digits[0] = '1';
    ++top;
  }
  // With no leading digit the mantissa starts after the point, so the exponent is one above top:
  // 12345 in ".##" shows .12 with exponent 5.
  const int exponent = top - (leading - 1);

  out += '%';
  out += form.negative ? '-' : ' ';
  out.append(digits.data(), static_cast<std::size_t>(leading));
  if (field.point) {
    out += '.';
    out.append(digits.data() + leading, static_cast<std::size_t>(field.after));
  }
  out += 'D';
  out += exponent < 0 ? '-' : '+';
  decimal::appendExponentDigits(out, exponent);
}

void appendNumberField(std::string& out, double value, const Piece& field) {
  if (std::isnan(value)) {
    if (field.width >= 3) {
      out.append(static_cast<std::size_t>(field.width - 3), ' ');
    } else {
      out += '%';
    }
    out += "NaN";
    return;
  }
  const DecimalForm form = decimal::decimalForm(value);
  const FixedDigits fixed = roundToPlaces(form, field.point ? field.after : 0);
  const int k = fixed.integerCount;
  // The sign takes one of the positions before the point.
  const int needed = k + (form.negative ? 1 : 0);

  int spaces = 0;
  bool zero = false;
  if (needed <= field.before) {
    spaces = field.before - needed;
    // A number without integer digits gets a 0 if a position is left: 0.5 in "##.##" gives "
    // 0.50", but -0.5 in "#.##" gives "-.50".
    if (k == 0 && spaces >= 1) {
      --spaces;
      zero = true;
    }
  } else if (needed - field.before <= 4) {
    out += '%';
  } else {
    // Reached when the number is five or more positions too wide: in "##", 123456 still prints as
    // "%123456", while 1234567 takes the exponent form.
    appendExponentField(out, form, field);
    return;
  }
  out.append(static_cast<std::size_t>(spaces), ' ');
  if (form.negative) out += '-';
  if (zero) out += '0';
  out.append(fixed.digits.data(), static_cast<std::size_t>(k));
  if (field.point) {
    out += '.';
    out.append(fixed.digits.data() + k, static_cast<std::size_t>(fixed.decimals));
  }
}

// Cuts text that is too long and pads short text on the right, so the field's width is kept.
void appendTextField(std::string& out, std::string_view text, const Piece& field) {
  const std::size_t width = static_cast<std::size_t>(field.width);
  const std::size_t taken = std::min(text.size(), width);
  out.append(text.substr(0, taken));
  out.append(width - taken, ' ');
}

}  // namespace

std::string applyPicture(std::string_view picture, std::span<const PictureValue> values) {
  // Runs even when there are no values, so a bad picture throws either way.
  checkPicture(picture);
  std::string out;
  if (values.empty()) return out;
  out.reserve(picture.size() + 16);

  std::size_t pos = 0;
  // Leaves pos at the field it returns, or at the picture's end.
  auto writeLiterals = [&]() {
    for (;;) {
      const Piece piece = pieceAt(picture, pos);
      if (piece.kind != PieceKind::Literal) return piece;
      out += picture[pos];
      pos = piece.end;
    }
  };

  Piece field = writeLiterals();
  for (const PictureValue& value : values) {
    // Restarting only when another value is waiting lets "#, " with 1 and 2 give "1, 2, ". The
    // check for at least one field guarantees that this rescan finds one.
    if (field.kind == PieceKind::End) {
      pos = 0;
      field = writeLiterals();
    }
    if (field.kind == PieceKind::Numeric) {
      const double* number = std::get_if<double>(&value);
      if (number == nullptr) throw FatalError{"Type mismatch", kWhere};
      appendNumberField(out, *number, field);
    } else {
      const std::string* text = std::get_if<std::string>(&value);
      if (text == nullptr) throw FatalError{"Type mismatch", kWhere};
      appendTextField(out, *text, field);
    }
    pos = field.end;
    // Literals after the last value are still written, up to the next field or the end.
    field = writeLiterals();
  }
  return out;
}

}  // namespace tesorivo
