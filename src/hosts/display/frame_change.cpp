/*
 * Compares two pictures row by row and gathers neighbouring differing rows into rectangles. The
 * overload for frames first checks that the pixel counts match the sizes, then hands both to the
 * byte comparison, which feeds its rows, top to bottom, to a collector that joins them into bands.
 * When the bands outnumber the array, a single box around every change replaces them.
 */
#include "hosts/display/frame_change.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tesorivo {

namespace {

// The bands of differing rows as the rows come, top to bottom, and the box around every change for
// when the bands are too many.
class Bands {
 public:
  // x1 is inclusive. Row 3 changed at 5 to 7 and row 4 at 2 to 6 give the band {2, 3, 6, 2}.
  void differs(int y, int x0, int x1) {
    box_ = box_.width == 0 ? PixelRect{x0, y, x1 - x0 + 1, 1} : unite(box_, {x0, y, x1 - x0 + 1, 1});
    if (!open_) {
      band_ = {x0, y, x1 - x0 + 1, 1};
      open_ = true;
    } else {
      band_ = unite(band_, {x0, y, x1 - x0 + 1, 1});
    }
  }
  // An unchanged row ends the open band. A seventeenth band is only flagged, not stored, since
  // box_ has already taken in its rows.
  void alike() {
    if (!open_) return;
    open_ = false;
    if (changed_.count < kMaxChangedAreas) {
      changed_.areas[static_cast<std::size_t>(changed_.count++)] = band_;
    } else {
      overflow_ = true;
    }
  }
  ChangedAreas finish() {
    // Closes a band that reaches the last row, which no unchanged row follows.
    alike();
    if (overflow_) {
      changed_.areas[0] = box_;
      changed_.count = 1;
    }
    return changed_;
  }

  static PixelRect unite(PixelRect a, PixelRect b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
  }

 private:
  ChangedAreas changed_;
  PixelRect band_{};
  bool open_ = false;
  bool overflow_ = false;
  PixelRect box_{};
};

ChangedAreas everything(PixelSize size) {
  ChangedAreas changed;
  changed.areas[0] = {0, 0, size.width, size.height};
  changed.count = size.width > 0 && size.height > 0 ? 1 : 0;
  return changed;
}

}  // namespace

PixelRect ChangedAreas::bounds() const {
  if (count == 0) return {};
  PixelRect box = areas[0];
  for (int i = 1; i < count; ++i) box = Bands::unite(box, areas[static_cast<std::size_t>(i)]);
  return box;
}

ChangedAreas changedAreas(PixelRows before, PixelRows after) {
  if (before.size != after.size || before.bytesPerPixel != after.bytesPerPixel) return everything(after.size);
  const int bytesPerPixel = std::max(after.bytesPerPixel, 1);
  const auto rowBytes = static_cast<std::size_t>(std::max(after.size.width, 0)) * bytesPerPixel;
  Bands bands;
  for (int y = 0; y < after.size.height && rowBytes > 0; ++y) {
    const std::uint8_t* a = before.bytes + static_cast<std::size_t>(y) * rowBytes;
    const std::uint8_t* b = after.bytes + static_cast<std::size_t>(y) * rowBytes;
    if (std::memcmp(a, b, rowBytes) == 0) {
      bands.alike();
      continue;
    }
    // memcmp found a difference, so both scans stop within the row.
    std::size_t first = 0;
    while (a[first] == b[first]) ++first;
    std::size_t last = rowBytes - 1;
    while (a[last] == b[last]) --last;
    // From bytes to pixels: at 4 bytes each, byte 9 lies in pixel 2.
    bands.differs(y, static_cast<int>(first) / bytesPerPixel, static_cast<int>(last) / bytesPerPixel);
  }
  return bands.finish();
}

ChangedAreas changedAreas(const IndexedFrame& before, const IndexedFrame& after) {
  const auto filled = [](const IndexedFrame& frame) {
    return frame.width >= 0 && frame.height >= 0 &&
           frame.pixels.size() ==
               static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  };
  // Row pointers are computed from the sizes, so a short pixel vector would be read past its end.
  if (!filled(before) || !filled(after) || before.pixels.size() != after.pixels.size())
    return everything({after.width, after.height});
  return changedAreas(pixelRowsOf(before), pixelRowsOf(after));
}

}  // namespace tesorivo
