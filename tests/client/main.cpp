// Uses the core as an outside program would: a number text, then the whole program on a scripted
// device over a drive that does not exist, which ends in the fatal error report.
#include <cstdio>
#include <memory>
#include <string>

#include "machine/scripted_device.hpp"
#include "screens/program.hpp"
#include "text/number_writing.hpp"

int main() {
  using namespace tesorivo;
  bool ok = freeNumberText(0.27) == " .27";

  KeyScript keys;
  keys.barriers.push_back({{}, {}});     // the logo's pause runs its length
  keys.barriers.push_back({{}, {" "}});  // the key of the fatal error report
  ScriptedDevice device(keys);
  auto machine = std::make_unique<Machine>(device);
  NoHostFiles files;
  const DriveC drive("/nonexistent-tesorivo-drive", files);
  auto program = std::make_unique<Program>(*machine, drive);
  std::string internalError;
  const ExitStatus status = runToEnd(*program, internalError);
  // The report follows the title screen, on the row after its last line.
  std::string row;
  for (int column = 1; column <= 14; ++column)
    row += static_cast<char>(machine->screen().cell(21, column).character);
  ok = ok && status == ExitStatus::Fatal && internalError.empty() && row == "Path not found";

  std::puts(ok ? "client ok" : "client wrong");
  return ok ? 0 : 1;
}
