#pragma once
#include <string>
#include <string_view>

#include "machine/exit_status.hpp"
#include "machine/keyboard.hpp"
#include "machine/machine.hpp"
#include "text/errors.hpp"
#include "text/text_writer.hpp"

namespace tesorivo {

// endProgram: the program ends itself.
struct ProgramEnd {
  ExitStatus exitStatus = ExitStatus::Done;
};

// Ctrl+C in the line editor.
struct BreakStop {};

// The only channel between the program and its user: the text written on the machine's screen (each
// write lets the display show it), the line editor, prompts, key waits and the pause.
class Console : public TextWriter {
 public:
  explicit Console(Machine& machine) : TextWriter(machine.screen()), machine_(machine) {}

  std::string promptText(std::string_view prompt);
  double promptNumber(std::string_view prompt);
  // The number typed in a unit of `factor` (lire to the euro, say), times factor: a product beyond a
  // double is refused with "Overflow", as a number beyond it is.
  double promptNumber(std::string_view prompt, double factor);
  KeyText pollKey();
  KeyText waitKey();
  // A key wait that any key ends ("Premi un tasto.", a finished chart), hinted to the display.
  KeyText waitAnyKey();
  static std::string toUpper(std::string_view text);
  void pause(int seconds);
  [[noreturn]] void endProgram();

  // The fatal error report: the error and where it arose, then a key, then exit status 1.
  [[noreturn]] void showFatalReport(const FatalError& error);
  // "*Break*" on a line of its own.
  void showBreak();

  Machine& machine() { return machine_; }

 private:
  void written() override { machine_.progress(); }
  // The prompt, then the line editor's entry; after Ctrl+C, "*Break*" and the run stops.
  std::string promptEntry(std::string_view prompt);

  Machine& machine_;
};

}  // namespace tesorivo
