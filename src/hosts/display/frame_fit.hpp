#pragma once
// Where a frame goes in an output of pixels (the window, the page's screen area), as plain arithmetic
// over sizes.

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
  int preScaleX = 1;
  int preScaleY = 1;
};

// The pixel screen goes to fit mode when its whole scale would fill less than this share of the
// largest 4:3 area: a maximised window on a 768-pixel screen (some 700 pixels high) is then filled,
// while 2x on 1920x1080 (960 of 1080) stays sharp.
inline constexpr int kIntegerFillTenths = 7;

FrameFit fitFrame(PixelSize frame, bool pixelScreen, PixelSize output);

// The page's rule: every set-up of a session in the same 4:3 box, so nothing moves when the screen
// changes set-up. Fill: the box is the largest 4:3 area, reached as in fit mode, with the pre-scale
// kept within kMaxPreScaledSide pixels a side (the textures of many phones go no further; the one
// smooth step then also scales up a little). Whole pixels: the box is the 640x480 screen at the
// largest whole scale that fits, and each set-up is centred in it at whole scales across and down
// (the text set-ups taller than wide, as the PC monitor stretched them); fill where not even 1x fits.
enum class BoxScale { Fill, WholePixels };
inline constexpr int kMaxPreScaledSide = 4096;
FrameFit fitFrameInBox(PixelSize frame, BoxScale scale, PixelSize output);

// The largest 4:3 area inside an output.
PixelSize largestFourByThree(PixelSize output);
// Whether a whole scale wholeHeight pixels high fills enough of a 4:3 area areaHeight high to stay
// (kIntegerFillTenths).
bool wholeScaleFillsWell(int wholeHeight, int areaHeight);

}  // namespace tesorivo
