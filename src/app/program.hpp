#pragma once
#include <memory>
#include <string>

#include "analysis/usage_profile.hpp"
#include "analysis/yield_model.hpp"
#include "book/account_book.hpp"
#include "charts/chart_drawings.hpp"
#include "console/console.hpp"
#include "platform/drive.hpp"
#include "platform/machine.hpp"

namespace tesorivo {

// Everything that lives for the whole run. Screens receive it; nothing else is global.
struct Program {
  Program(Machine& machine, const DriveC& drive) : console(machine), drive(drive) {}

  Console console;
  const DriveC& drive;

  // Set once at start-up.
  int colourBase = 0;
  std::string dataFolder;
  std::string dataFileName;

  AccountBook book;
  UsageProfile profile;
  Comparison comparison;
  std::string commandBuffer;  // the main screen's three keys
  // Scratch of the chart passes, allocated once with the program.
  std::unique_ptr<ChartDrawings> chartDrawings = std::make_unique<ChartDrawings>();

  std::string dataPath() const { return dataFolder + dataFileName; }
  // Colour of the table row of record i: one colour each for the first twelve.
  int rowColour(int record) const { return record < 12 ? colourBase + record + 1 : colourBase; }
};

// The screens hand control to one another: each returns the next one to the dispatch loop.
enum class ScreenId {
  MainScreen,        // fresh entry: clears, command buffer "VIA"
  MainScreenRedraw,  // redraw entry: paints over, keeps the buffer
  ToggleSelection,   // record number in NextScreen
  InsertRecord,
  ModifyRecord,  // record number in NextScreen
  DeleteRecord,  // record number in NextScreen
  ReorderBySelection,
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

}  // namespace tesorivo
