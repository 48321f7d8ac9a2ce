// The displays as a module: what the executable finds in it.
#include "apps/display/display_module.hpp"

extern "C" {
extern const tesorivo::DisplayModule tesorivo_display_module;
const tesorivo::DisplayModule tesorivo_display_module = {
    tesorivo::kDisplayModuleMark, tesorivo::kDisplayModuleVersion, &tesorivo::makeWindowDevice,
    &tesorivo::makeTerminalDevice};
}
