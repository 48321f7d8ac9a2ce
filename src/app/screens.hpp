#pragma once
// Entry points of the screens, each returning the screen that follows it.
#include "app/program.hpp"

namespace tesorivo {

// app/
void startUp(Program& program);
NextScreen showMainScreen(Program& program);    // fresh entry
NextScreen redrawMainScreen(Program& program);  // redraw entry
NextScreen confirmExit(Program& program);
// Places the cursor at row 4 + i, sets the row colour and writes record i in the long layout.
void writeAccountRowLong(Program& program, int record);
// The two header lines of the long table, in colour 2 from row 1.
void writeAccountTableHeader(Console& console);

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
void showLogo(Console& console);
void showTitleScreen(Console& console);

}  // namespace tesorivo
