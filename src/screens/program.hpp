#pragma once
#include <memory>
#include <optional>
#include <string>

#include "analysis/usage_profile.hpp"
#include "analysis/yield_model.hpp"
#include "book/account_book.hpp"
#include "charts/chart_drawings.hpp"
#include "console/console.hpp"
#include "machine/drive.hpp"
#include "machine/exit_status.hpp"
#include "machine/machine.hpp"
#include "text/errors.hpp"
#include "text/money.hpp"

namespace tesorivo {

struct Program;

// What a host may follow of a session beside its screen (the page's results follow the profile and
// the chart): told at the steps below, once the program's state for them is whole. A watcher only
// reads; nothing it does reaches the program.
class SessionWatcher {
 public:
  virtual ~SessionWatcher() = default;
  // Both answers of the usage profile are taken (at start-up, or by the comparison menu's '6').
  virtual void profileTaken(const Program& program) { (void)program; }
  // The chart screen opens on the records the comparison chose (lastComparedIndex not yet capped).
  virtual void chartOpens(const Program& program) { (void)program; }
  // The chart ends: after its ninth pass, as its key wait begins (finished), or by ESC.
  virtual void chartEnds(const Program& program, bool finished) { (void)program, (void)finished; }
};

// Everything that lives for the whole run. Screens receive it; nothing else is global.
struct Program {
  // The currency is the host's choice for the run: amounts are shown and asked in it (the screen in
  // CP858 for the euro sign), while the book and the model stay in lire.
  Program(Machine& machine, const DriveC& drive, Currency currency = Currency::Lire)
      : console(machine), drive(drive), currency(currency) {
    machine.screen().setCodePage(codePageOf(currency));
  }

  Console console;
  const DriveC& drive;
  const Currency currency;

  AccountBook book;
  UsageProfile profile;
  Comparison comparison;
  std::string commandBuffer;  // the main screen's three keys
  // Scratch of the chart passes, allocated once with the program.
  std::unique_ptr<ChartDrawings> chartDrawings = std::make_unique<ChartDrawings>();
  // The error that ended the run through the fatal error report, for a host to say it too.
  std::optional<FatalError> fatalError;
  // The host's, when it follows the session; none by default.
  SessionWatcher* watcher = nullptr;
};

// The screens hand control to one another: each returns the next one to the dispatch loop.
enum class ScreenId {
  MainScreen,        // fresh entry: clears, command buffer "VIA"
  MainScreenRedraw,  // redraw entry: paints over, keeps the buffer
  ToggleSelection,   // record number in NextScreen
  InsertRecord,
  ModifyRecord,  // record number in NextScreen
  DeleteRecord,  // record number in NextScreen
  ComparisonMenu,
  ChartScreen,
  AutomaticSelection,
  ConfirmExit,
};

struct NextScreen {
  ScreenId id = ScreenId::MainScreen;
  int recordNumber = 0;
};

// Runs the start-up sequence and then the screens until the program ends (by exception).
[[noreturn]] void runProgram(Program& program);

// Runs the program to its end, whichever way it comes, and gives the exit status: Done when the
// program ended itself, Fatal after the fatal error report or "*Break*", or a host stop's own status.
// An error inside the fatal error report itself (there is no second report) is put in `internalError`.
ExitStatus runToEnd(Program& program, std::string& internalError);

}  // namespace tesorivo
