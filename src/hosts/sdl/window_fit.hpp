#pragma once
// How big the window opens and where the frame goes in it, as plain arithmetic over sizes.
#include <string>

namespace tesorivo {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Where a frame goes in an output of some size. Integer mode: the pixel screen at a whole scale,
// sharp. Fit mode (every text set-up, and the pixel screen where a whole scale would leave too much
// empty): a sharp whole pre-scale to at least the target, then a smooth scale down to the largest 4:3
// area, as the PC monitor showed every mode on the same tube.
struct FrameFit {
  PixelRect target;  // empty when nothing can be shown
  bool fitMode = false;
  bool smooth = false;  // the last scale is linear
  int preScaleX = 1;
  int preScaleY = 1;
  bool viaIntermediate = false;  // the pre-scale needs a texture of its own
};

// The pixel screen goes to fit mode when its whole scale would fill less than this share of the
// largest 4:3 area: a maximised window on a 768-pixel screen (some 700 pixels high) is then filled,
// while 2x on 1920x1080 (960 of 1080) stays sharp.
inline constexpr int kIntegerFillTenths = 7;

FrameFit fitFrame(PixelSize frame, bool pixelScreen, PixelSize output, int maxTextureSize);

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
