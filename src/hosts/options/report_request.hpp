#pragma once
// The report's request read from the texts a person gives it: the report command's options and the
// page's results panel alike.
#include <string>
#include <string_view>

#include "report/report.hpp"

namespace tesorivo {

// Reads the three option texts (compare may be empty: auto:9), the balance in the currency, which
// the request keeps for its forms. Empty on success; otherwise the usage error, naming the option.
// The profile takes what the usage profile takes, as one number each: a text with anything but
// blanks after the number is refused too.
std::string readReportRequest(std::string_view operations, std::string_view balance, std::string_view compare,
                              Currency currency, ReportRequest& request);
// The same for a caller whose profile's values go by names of its own (the page's fields), telling
// which value was refused.
struct ProfileNames {
  std::string_view operations = "--operations";
  std::string_view balance = "--balance";
};
struct RequestRefusal {
  enum class Value { None, Operations, Balance, Compare } value = Value::None;
  std::string text;  // the usage error; empty when the request was taken
};
RequestRefusal readReportRequest(std::string_view operations, std::string_view balance,
                                 std::string_view compare, Currency currency, const ProfileNames& names,
                                 ReportRequest& request);

// The usage error of a record the request lists (`number`, from 1, as computeReport gives it) that
// the book does not hold.
std::string recordNotInBookError(const AccountBook& book, int number);

}  // namespace tesorivo
