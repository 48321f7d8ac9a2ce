/*
 * Sizes the window and places a frame in it, as integer arithmetic with no state kept between
 * calls. fitFrame and chooseWindowSize weigh the same choice: take the largest whole scale that
 * fits, and keep it only if its height reaches kIntegerFillTenths tenths of the largest 4:3 area.
 * Otherwise both fall back to that 4:3 area.
 */
#include "hosts/sdl/window_fit.hpp"

#include <algorithm>

#include "machine/screen_memory.hpp"

namespace tesorivo {

namespace {

constexpr PixelSize kPixelScreen{kPixelWidth, kPixelHeight};

// The largest 4:3 area inside an output (sizes of real outputs: the products fit easily in 64 bits).
PixelSize largestFourByThree(PixelSize output) {
  const long long width = output.width;
  const long long height = output.height;
  // The side that runs out first decides: 1920x1080 gives 5760 > 4320, so the height is kept and
  // the area is 1440x1080.
  if (width * 3 <= height * 4) return {output.width, static_cast<int>(width * 3 / 4)};
  return {static_cast<int>(height * 4 / 3), output.height};
}

bool wholeScaleFillsWell(int wholeHeight, int areaHeight) {
  return static_cast<long long>(wholeHeight) * 10 >= static_cast<long long>(areaHeight) * kIntegerFillTenths;
}

PixelRect centred(PixelSize size, PixelSize output) {
  return {(output.width - size.width) / 2, (output.height - size.height) / 2, size.width, size.height};
}

// The largest window for the pixel screen inside room: a whole multiple where that fills it well,
// else the 4:3 area that fit mode fills.
WindowChoice largestWindowIn(PixelSize room) {
  const int whole = std::min(room.width / kPixelScreen.width, room.height / kPixelScreen.height);
  const PixelSize area = largestFourByThree(room);
  if (whole >= 1 && wholeScaleFillsWell(kPixelScreen.height * whole, area.height)) {
    return {{kPixelScreen.width * whole, kPixelScreen.height * whole}, whole, {}};
  }
  // A room one pixel wide would round to a height of 0, so each side is held to at least 1.
  return {{std::max(1, area.width), std::max(1, area.height)}, 0, {}};
}

std::string sizeText(PixelSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace

FrameFit fitFrame(PixelSize frame, bool pixelScreen, PixelSize output, int maxTextureSize) {
  FrameFit fit;
  // The empty target tells the caller there is nothing to show; the check also keeps the divisions
  // by the frame's sides from dividing by zero.
  if (frame.width <= 0 || frame.height <= 0 || output.width <= 0 || output.height <= 0) return fit;
  const PixelSize area = largestFourByThree(output);
  if (pixelScreen) {
    // A 640x480 frame in 1920x1080 gets 2, and 9600 >= 7560 keeps it: 1280x960 at 320,60. In
    // 1366x768 it gets 1, and 4800 < 5376 sends it on to fit mode.
    const int whole = std::min(output.width / frame.width, output.height / frame.height);
    if (whole >= 1 && wholeScaleFillsWell(frame.height * whole, area.height)) {
      fit.target = centred({frame.width * whole, frame.height * whole}, output);
      return fit;
    }
  }
  fit.fitMode = true;
  fit.smooth = true;
  fit.target = centred(area, output);
  // A texture limit below the frame's size would divide to 0, and std::clamp needs its upper bound
  // no lower than its lower one.
  const int limitX = std::max(1, maxTextureSize / frame.width);
  const int limitY = std::max(1, maxTextureSize / frame.height);
  // Rounded up so that the smooth step only has to shrink, unless the texture limit cuts it: 640
  // to 1024 gives 1663 / 640 = 2.
  fit.preScaleX = std::clamp((area.width + frame.width - 1) / frame.width, 1, limitX);
  fit.preScaleY = std::clamp((area.height + frame.height - 1) / frame.height, 1, limitY);
  fit.viaIntermediate = fit.preScaleX > 1 || fit.preScaleY > 1;
  return fit;
}

WindowChoice chooseWindowSize(int requestedScale, PixelSize usable) {
  if (usable.width <= 0 || usable.height <= 0) {
    // A display that cannot tell its size: what was asked for, else 1x.
    const int scale = requestedScale > 0 ? requestedScale : 1;
    return {{kPixelScreen.width * scale, kPixelScreen.height * scale}, scale, {}};
  }
  if (requestedScale <= 0) {
    return largestWindowIn({static_cast<int>(static_cast<long long>(usable.width) * 9 / 10),
                            static_cast<int>(static_cast<long long>(usable.height) * 9 / 10)});
  }
  // Compared in 64 bits because a huge requested scale could overflow int; once this holds, the
  // int products below are bounded by the usable area.
  if (static_cast<long long>(kPixelScreen.width) * requestedScale <= usable.width &&
      static_cast<long long>(kPixelScreen.height) * requestedScale <= usable.height) {
    return {{kPixelScreen.width * requestedScale, kPixelScreen.height * requestedScale}, requestedScale, {}};
  }
  WindowChoice cut = largestWindowIn(usable);
  cut.note = "--scale=" + std::to_string(requestedScale) + " is larger than the display's usable area (" +
             sizeText(usable) + "): the window opens at " + sizeText(cut.size) +
             (cut.scale > 0 ? " (--scale=" + std::to_string(cut.scale) + ")" : std::string());
  return cut;
}

}  // namespace tesorivo
