#pragma once
#include <string>

namespace tesorivo {

// An error that ends the program through the fatal error report: its text ("File not found"),
// where it arose ("C:\QUIRVAL\QUIRVAL.NLS [/home/u/.local/share/tesorivo/C/QUIRVAL/QUIRVAL.NLS]")
// and, for an error in a file's content, the line of the file (from 1; 0 for none).
struct FatalError {
  std::string text;
  std::string where;
  int line = 0;
};

// The error's line in the fatal error report: "Type mismatch in C:\QUIRVAL\QUIRVAL.NLS [...], line 12".
inline std::string fatalErrorLine(const FatalError& error) {
  if (error.where.empty()) return error.text;
  std::string out = error.text + " in " + error.where;
  if (error.line > 0) out += ", line " + std::to_string(error.line);
  return out;
}

[[noreturn]] inline void illegalFunctionCall(std::string where) {
  throw FatalError{"Illegal function call", std::move(where)};
}

}  // namespace tesorivo
