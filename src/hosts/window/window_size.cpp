/*
 * Picks the window's opening size from the requested scale and the display's usable area. Without
 * a request it fills nine tenths of that area; a request that does not fit is cut, with a note for
 * the user.
 */
#include "hosts/window/window_size.hpp"

#include <algorithm>

#include "hosts/common/texts.hpp"
#include "machine/screen_memory.hpp"

namespace tesorivo {

namespace {

constexpr PixelSize kPixelScreen{kPixelWidth, kPixelHeight};

// The largest window for the pixel screen inside room: a whole multiple where that fills it well,
// else the 4:3 area that fit mode fills.
WindowChoice largestWindowIn(PixelSize room) {
  // For a room of 1728x972 both divisions give 2, so 1280x960 is weighed against the 4:3 area of
  // 1296x972. A room smaller than the screen gives 0 and takes the 4:3 area.
  const int whole = std::min(room.width / kPixelScreen.width, room.height / kPixelScreen.height);
  const PixelSize area = largestFourByThree(room);
  if (whole >= 1 && wholeScaleFillsWell(kPixelScreen.height * whole, area.height)) {
    return {{kPixelScreen.width * whole, kPixelScreen.height * whole}, whole, {}};
  }
  return {{std::max(1, area.width), std::max(1, area.height)}, 0, {}};
}

std::string sizeText(PixelSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace

WindowChoice chooseWindowSize(int requestedScale, PixelSize usable) {
  if (usable.width <= 0 || usable.height <= 0) {
    // A display that cannot tell its size: what was asked for, else 1x.
    const int scale = requestedScale > 0 ? requestedScale : 1;
    return {{kPixelScreen.width * scale, kPixelScreen.height * scale}, scale, {}};
  }
  if (requestedScale <= 0) {
    // Multiplied in long long, so that a huge size cannot overflow before the division.
    return largestWindowIn({static_cast<int>(static_cast<long long>(usable.width) * 9 / 10),
                            static_cast<int>(static_cast<long long>(usable.height) * 9 / 10)});
  }
  if (static_cast<long long>(kPixelScreen.width) * requestedScale <= usable.width &&
      static_cast<long long>(kPixelScreen.height) * requestedScale <= usable.height) {
    return {{kPixelScreen.width * requestedScale, kPixelScreen.height * requestedScale}, requestedScale, {}};
  }
  // A cut request may use the whole usable area: scale 3 needs 1920x1440, so on 1920x1040 the
  // choice is between 2x and the 4:3 area.
  WindowChoice cut = largestWindowIn(usable);
  cut.note = cut.scale > 0 ? fill(tr("--scale={1} is larger than the display's usable area ({2}): the window "
                                     "opens at {3} (--scale={4})"),
                                  {std::to_string(requestedScale), sizeText(usable), sizeText(cut.size),
                                   std::to_string(cut.scale)})
                           : fill(tr("--scale={1} is larger than the display's usable area ({2}): the window "
                                     "opens at {3}"),
                                  {std::to_string(requestedScale), sizeText(usable), sizeText(cut.size)});
  return cut;
}

}  // namespace tesorivo
