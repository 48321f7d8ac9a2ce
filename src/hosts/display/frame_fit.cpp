/*
 * Works out, in whole-number arithmetic, the rectangle and scales that put a frame in an output.
 * Both entry points return the default fit with its empty target when a size is not positive,
 * which also guards their divisions. fitFrameInBox relies on fitFrame's smooth fit when whole
 * pixels are not asked for or do not fit.
 */
#include "hosts/display/frame_fit.hpp"

#include <algorithm>

#include "machine/screen_memory.hpp"

namespace tesorivo {

namespace {

// An odd pixel left over goes to the right or the bottom.
PixelRect centred(PixelSize size, PixelSize output) {
  return {(output.width - size.width) / 2, (output.height - size.height) / 2, size.width, size.height};
}

}  // namespace

// Sizes of real outputs: the products fit easily in 64 bits.
PixelSize largestFourByThree(PixelSize output) {
  const long long width = output.width;
  const long long height = output.height;
  // The cross product tells which side limits: 1920x1080 gives 5760 against 4320, so height does,
  // and the area is 1440x1080.
  if (width * 3 <= height * 4) return {output.width, static_cast<int>(width * 3 / 4)};
  return {static_cast<int>(height * 4 / 3), output.height};
}

bool wholeScaleFillsWell(int wholeHeight, int areaHeight) {
  return static_cast<long long>(wholeHeight) * 10 >= static_cast<long long>(areaHeight) * kIntegerFillTenths;
}

FrameFit fitFrame(PixelSize frame, bool pixelScreen, PixelSize output) {
  FrameFit fit;
  if (frame.width <= 0 || frame.height <= 0 || output.width <= 0 || output.height <= 0) return fit;
  const PixelSize area = largestFourByThree(output);
  if (pixelScreen) {
    const int whole = std::min(output.width / frame.width, output.height / frame.height);
    // whole is 0 when the frame is larger than the output on either side; that case goes on to fit
    // mode.
    if (whole >= 1 && wholeScaleFillsWell(frame.height * whole, area.height)) {
      fit.target = centred({frame.width * whole, frame.height * whole}, output);
      return fit;
    }
  }
  fit.fitMode = true;
  fit.target = centred(area, output);
  // Rounded up so that the smooth step does not enlarge: 640 pixels into 1440 gives 3, then 1920
  // shrinks to 1440.
  fit.preScaleX = std::max(1, (area.width + frame.width - 1) / frame.width);
  fit.preScaleY = std::max(1, (area.height + frame.height - 1) / frame.height);
  return fit;
}

FrameFit fitFrameInBox(PixelSize frame, BoxScale scale, PixelSize output) {
  FrameFit fit;
  if (frame.width <= 0 || frame.height <= 0 || output.width <= 0 || output.height <= 0) return fit;
  const int whole = std::min(output.width / kPixelWidth, output.height / kPixelHeight);
  if (scale == BoxScale::WholePixels && whole >= 1) {
    fit.preScaleX = std::max(1, kPixelWidth * whole / frame.width);
    fit.preScaleY = std::max(1, kPixelHeight * whole / frame.height);
    fit.target = centred({frame.width * fit.preScaleX, frame.height * fit.preScaleY}, output);
    return fit;
  }
  fit = fitFrame(frame, false, output);
  // fitFrame's pre-scale is at least 1, which keeps the clamp's bounds in order. A frame 640 wide
  // is held to 6, or 3840 pixels.
  fit.preScaleX = std::clamp(kMaxPreScaledSide / frame.width, 1, fit.preScaleX);
  fit.preScaleY = std::clamp(kMaxPreScaledSide / frame.height, 1, fit.preScaleY);
  return fit;
}

}  // namespace tesorivo
