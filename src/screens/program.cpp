/*
 * Carries a session from start-up to its exit status. Each screen returns the id of its successor
 * and a loop dispatches it, so screens do not call one another through the loop and the stack does
 * not grow; what they share lives in Program. The loop has no exit of its own: exceptions end it,
 * and runToEnd turns them into a status.
 */
#include "screens/program.hpp"

#include "book/account_file.hpp"
#include "screens/screens.hpp"

namespace tesorivo {

// The title and the questions use the text screen; the switch to graphics comes last, because the
// main screen writes on rows 55 and 58, beyond 25 lines.
void startUp(Program& program) {
  Console& console = program.console;
  showLogo(console);
  console.setScreen(ScreenSetup::Text80x25);
  console.clearScreen();
  showTitleScreen(console);
  loadAccountFile(program.drive, kDataPath, program.book);
  console.setColour(23);
  console.placeCursor(23, 32);
  console.writeLine("Premi un tasto.");
  console.waitAnyKey();
  askUsageProfile(console, program.profile, program.currency);
  if (program.watcher != nullptr) program.watcher->profileTaken(program);
  console.setScreen(ScreenSetup::Graphics640x480);
}

namespace {

NextScreen runScreen(Program& program, NextScreen screen) {
  switch (screen.id) {
    case ScreenId::MainScreen:
      return showMainScreen(program);
    case ScreenId::MainScreenRedraw:
      return redrawMainScreen(program);
    case ScreenId::ToggleSelection:
      return toggleSelection(program, screen.recordNumber);
    case ScreenId::InsertRecord:
      return insertRecord(program);
    case ScreenId::ModifyRecord:
      return modifyRecord(program, screen.recordNumber);
    case ScreenId::DeleteRecord:
      return deleteRecord(program, screen.recordNumber);
    case ScreenId::ComparisonMenu:
      return showComparisonMenu(program);
    case ScreenId::ChartScreen:
      return showChartScreen(program);
    case ScreenId::AutomaticSelection:
      return runAutomaticSelection(program);
    case ScreenId::ConfirmExit:
      return confirmExit(program);
  }
  // Reached only by an id outside the enumeration.
  return NextScreen{ScreenId::MainScreen};
}

}  // namespace

void runProgram(Program& program) {
  startUp(program);
  NextScreen next{ScreenId::MainScreen};
  for (;;) next = runScreen(program, next);
}

ExitStatus runToEnd(Program& program, std::string& internalError) {
  Machine& machine = program.console.machine();
  // Two levels are needed because a handler's own exceptions are not caught by its sibling
  // handlers: whatever showFatalReport throws lands in the outer ones.
  try {
    try {
      runProgram(program);
    } catch (const FatalError& error) {
      // Stored before the report, so the host still has the error if the report throws.
      program.fatalError = error;
      program.console.showFatalReport(error);
    }
  } catch (const ProgramEnd& end) {
    machine.finish();
    return end.exitStatus;
  } catch (const BreakStop&) {
    machine.finishAfterBreak();
    return ExitStatus::Fatal;
  } catch (const HostStop& stop) {
    return stop.exitStatus;
  } catch (const FatalError& error) {
    internalError = "fatal error during the error report: " + error.text;
    return ExitStatus::Fatal;
  }
  return ExitStatus::Fatal;
}

}  // namespace tesorivo
