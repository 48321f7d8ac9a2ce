#pragma once
// Entry points of the screens, each returning the screen that follows it.
#include "screens/program.hpp"

namespace tesorivo {

// Start-up: the logo, the title screen, the book's loading and the usage profile.
void startUp(Program& program);
void showLogo(Console& console);
void showTitleScreen(Console& console);
// Asks the two questions on row 23 of the current screen and fills the profile; the balance in the
// currency, which its question names after it.
void askUsageProfile(Console& console, UsageProfile& profile, Currency currency);

// The hub and the way out.
NextScreen showMainScreen(Program& program);    // fresh entry
NextScreen redrawMainScreen(Program& program);  // redraw entry
NextScreen confirmExit(Program& program);

// The account commands, each ending in the reordering and the main screen's redraw.
NextScreen toggleSelection(Program& program, int recordNumber);
NextScreen insertRecord(Program& program);
NextScreen modifyRecord(Program& program, int recordNumber);
NextScreen deleteRecord(Program& program, int recordNumber);
NextScreen reorderBySelection(Program& program);

// The comparison.
NextScreen showComparisonMenu(Program& program);
NextScreen countLeadingSelected(Program& program);
NextScreen runAutomaticSelection(Program& program);
NextScreen showChartScreen(Program& program);  // the chart's text, then its rendering passes

}  // namespace tesorivo
