#pragma once
// How big the window opens, as plain arithmetic over sizes.
#include <string>

#include "hosts/display/frame_fit.hpp"

namespace tesorivo {

// The size the window opens at, for the 640x480 screen, on a display with this usable area (desktop
// less panels). requestedScale 0: the default, within 9/10 of the usable area so the window's own
// frame fits too. A requested scale is kept where it fits the usable area; a larger one is cut to the
// largest window that does, and the note says so.
struct WindowChoice {
  PixelSize size;
  int scale = 0;     // the whole scale the window is a multiple of; 0 when sized for fit mode
  std::string note;  // for standard error; empty unless a requested scale was cut
};
WindowChoice chooseWindowSize(int requestedScale, PixelSize usable);

}  // namespace tesorivo
