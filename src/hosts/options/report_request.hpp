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

// The usage error of a record the request lists (`number`, from 1, as computeReport gives it) that
// the book does not hold.
std::string recordNotInBookError(const AccountBook& book, int number);

}  // namespace tesorivo
