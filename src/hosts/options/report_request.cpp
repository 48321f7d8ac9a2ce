/*
 * Checks the three texts of a report request and builds the ReportRequest from them, stopping at
 * the first one refused. The profile's operations and balance are tested for their form by
 * wholeNumberProblem, then for their value by the usage profile's own take functions. The compare
 * text is sorted by its shape into auto, a record list or a count. Helpers give back an error
 * text, empty for success, and RequestRefusal carries it with the value it belongs to. After a
 * refusal the request may be partly filled.
 */
#include "hosts/options/report_request.hpp"

#include <algorithm>

#include "analysis/usage_profile.hpp"
#include "hosts/common/texts.hpp"
#include "text/number_reading.hpp"

namespace tesorivo {

namespace {

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// Built up in place: GCC 12 misreads a literal plus a temporary string as overlapping (-Wrestrict).
std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}

// Empty when the text is one number the reading rule takes whole, else why not; `example` is a
// number of the kind asked for, to show what to type ("5.000.000" is three numbers to the rule).
std::string wholeNumberProblem(std::string_view text, std::string_view example) {
  const NumberReading reading = readNumberChecked(text);
  // Only blanks may follow the number. With "12 x" and a reading that ends at 2, rest moves on to
  // 3, short of the size 4, and the text is refused.
  std::size_t rest = reading.end;
  while (rest < text.size() && isSpaceOrTab(text[rest])) ++rest;
  if (!reading.hasDigits || rest != text.size())
    return fill(tr("cannot read {1} as a number: write the digits without separators, for example {2}"),
                {quoted(text), example});
  if (reading.status == NumberStatus::Overflow) {
    return fill(tr("{1} lies beyond the range of a number"), {quoted(text)});
  }
  if (reading.status == NumberStatus::TypeMismatch) {
    return fill(tr("{1} has a type mark that does not fit the number"), {quoted(text)});
  }
  return {};
}

// The profile's usage error, naming the value as names does; which value in `refused`.
std::string readProfile(std::string_view operations, std::string_view balance, Currency currency,
                        const ProfileNames& names, UsageProfile& profile, RequestRefusal::Value& refused) {
  // Set ahead of the checks, so that each return below already tells which value failed; None is
  // put back only when both have been taken.
  refused = RequestRefusal::Value::Operations;
  if (operations.empty()) return fill(tr("{1} needs a value"), {names.operations});
  if (std::string problem = wholeNumberProblem(operations, "150"); !problem.empty()) {
    return std::string(names.operations) + ": " + problem;
  }
  if (!takeOperationsAnswer(operations, profile)) {
    return fill(tr("{1}: the usage profile takes no zero operations"), {names.operations});
  }
  refused = RequestRefusal::Value::Balance;
  if (balance.empty()) return fill(tr("{1} needs a value"), {names.balance});
  if (std::string problem = wholeNumberProblem(balance, "5000000"); !problem.empty()) {
    return std::string(names.balance) + ": " + problem;
  }
  if (!takeBalanceAnswer(balance, profile, currency)) {
    return fill(tr("{1}: the usage profile does not take {2}"), {names.balance, quoted(balance)});
  }
  setWholeHundreds(profile);
  refused = RequestRefusal::Value::None;
  return {};
}

// Quotes the whole value as it was given, even when a single item of a list was at fault.
std::string notACompareForm(std::string_view given) {
  return fill(tr("--compare takes a count, record numbers such as 1,4,6 (one record: 4,), or auto[:D] with D "
                 "from 0 to 9, not {1}"),
              {quoted(given)});
}

// std::all_of is true for an empty text, so that case is refused first; this is what catches the
// gap in "1,,4".
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Splits the list at its commas and stores the numbers in the order given: "1,4,6" gives
// recordCount 3. The caller has found a comma in the text, so text.back() has a character to look
// at.
std::string readRecordList(std::string_view given, CompareChoice& choice) {
  choice.kind = CompareChoice::Kind::Records;
  // One record is written with a closing comma, so that it is not read as a count.
  std::string_view text = given;
  // One closing comma is dropped and no more: "4," becomes "4", but "4,," leaves "4,", whose last
  // item is empty and is refused.
  if (text.back() == ',') text.remove_suffix(1);
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item =
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (!allDigits(item)) return notACompareForm(given);
    int number = 0;
    // Held at kBookCapacity + 1 after each digit, so that a long row of digits stops growing and
    // still fails the range check below.
    for (char c : item) number = std::min(number * 10 + (c - '0'), kBookCapacity + 1);
    if (number < 1 || number > kBookCapacity) {
      return fill(tr("--compare: record number {1} is out of range (1 to {2})"),
                  {item, std::to_string(kBookCapacity)});
    }
    // With duplicates refused and each number within 1 to kBookCapacity, recordCount cannot pass
    // kBookCapacity.
    for (int i = 0; i < choice.recordCount; ++i) {
      if (choice.records[static_cast<std::size_t>(i)] == number) {
        return fill(tr("--compare: record {1} is listed twice"), {std::to_string(number)});
      }
    }
    choice.records[static_cast<std::size_t>(choice.recordCount++)] = number;
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
}

// The choice is reset first, so that nothing of an earlier one stays; an empty text and "auto"
// keep these defaults. "auto:3" sets the accuracy to 3, a text with a comma is a record list, and
// what is left must read as one number.
std::string readCompare(std::string_view text, CompareChoice& choice) {
  choice = CompareChoice{};
  if (text.empty() || text == "auto") return {};
  if (text.substr(0, 5) == "auto:") {
    const std::string_view digit = text.substr(5);
    if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9') {
      return fill(tr("--compare: the accuracy of auto is a digit from 0 to 9, not {1}"), {quoted(digit)});
    }
    choice.accuracy = digit[0] - '0';
    return {};
  }
  if (text.find(',') != std::string_view::npos) return readRecordList(text, choice);
  if (!wholeNumberProblem(text, "12").empty()) return notACompareForm(text);
  choice.kind = CompareChoice::Kind::Count;
  // The count stays a text: its form has been checked here, not whether its value suits the book.
  choice.count = std::string(text);
  return {};
}

}  // namespace

RequestRefusal readReportRequest(std::string_view operations, std::string_view balance,
                                 std::string_view compare, Currency currency, const ProfileNames& names,
                                 ReportRequest& request) {
  request = ReportRequest{};
  request.currency = currency;
  RequestRefusal refusal;
  // readProfile sets refusal.value itself and leaves None on success, so a compare error has to
  // set its own value below.
  refusal.text = readProfile(operations, balance, currency, names, request.profile, refusal.value);
  if (!refusal.text.empty()) return refusal;
  refusal.text = readCompare(compare, request.compare);
  if (!refusal.text.empty()) refusal.value = RequestRefusal::Value::Compare;
  return refusal;
}

std::string readReportRequest(std::string_view operations, std::string_view balance, std::string_view compare,
                              Currency currency, ReportRequest& request) {
  // The default ProfileNames are the command's options, so the errors speak of --operations and
  // --balance.
  return readReportRequest(operations, balance, compare, currency, ProfileNames{}, request).text;
}

std::string recordNotInBookError(const AccountBook& book, int number) {
  // A last index below -1 announces no records, as -1 does.
  const int held = std::max(book.lastRecord() + 1, 0);
  // lastRecord() counts from 0, so a last index of 3 means 4 records held; that number also
  // chooses between the singular and the plural pattern.
  return fill(trn("--compare: record number {1} is not in the book, which holds {2} record",
                  "--compare: record number {1} is not in the book, which holds {2} records",
                  static_cast<unsigned long>(held)),
              {std::to_string(number), std::to_string(held)});
}

}  // namespace tesorivo
