#pragma once
// Entry points of the screens, each returning the screen that follows it.
#include "app/program.hpp"

namespace tesorivo {

// app/
void startUp(Program& program);
NextScreen showMainScreen(Program& program);    // fresh entry
NextScreen redrawMainScreen(Program& program);  // redraw entry
NextScreen confirmExit(Program& program);
void showLogo(Console& console);
void showTitleScreen(Console& console);

// book/
NextScreen toggleSelection(Program& program, int recordNumber);
NextScreen insertRecord(Program& program);
NextScreen modifyRecord(Program& program, int recordNumber);
NextScreen deleteRecord(Program& program, int recordNumber);
NextScreen reorderBySelection(Program& program);

// analysis/
NextScreen showComparisonMenu(Program& program);
NextScreen countLeadingSelected(Program& program);
NextScreen runAutomaticSelection(Program& program);

// charts/
NextScreen showChartScreen(Program& program);  // continues into the rendering passes

}  // namespace tesorivo
