#pragma once
#include <string>

namespace tesorivo {

// An error that ends the program through the fatal error report: its text ("File not found") and
// where it arose ("C:\QUIRVAL\QUIRVAL.NLS [/home/u/.local/share/tesorivo/C/QUIRVAL/QUIRVAL.NLS]").
struct FatalError {
  std::string text;
  std::string where;
};

// The error's line in the fatal error report.
inline std::string fatalErrorLine(const FatalError& error) {
  return error.where.empty() ? error.text : error.text + " in " + error.where;
}

[[noreturn]] inline void illegalFunctionCall(std::string where) {
  throw FatalError{"Illegal function call", std::move(where)};
}

}  // namespace tesorivo
