/*
 * Paints a frame of colour numbers into 32-bit pixels at the size and place that fitFrame chooses.
 * configure must come first: it turns the fit into one tap per output column and row, naming the
 * one or two frame pixels read there and the second's weight. paint, outputOf and plainRows all
 * work from those taps, so they agree on what each output pixel reads. The taps give the look of a
 * whole pre-scale followed by a smooth scale without building the enlarged picture.
 */
#include "hosts/display/frame_scaler.hpp"

#include <algorithm>

#include "hosts/display/blink_and_cursor.hpp"

namespace tesorivo {

std::array<std::uint32_t, 16> windowColours() {
  return displayColours([](std::uint32_t rgb) { return 0xFF000000u | rgb; });
}

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kBlack = kOpaque;

// a and b mixed, b weighing bWeight256ths; two channels at a time.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int bWeight256ths) {
  // The weights add up to 256, so red and blue share one 32-bit product without overflowing or
  // mixing: blue reaches at most 0xFF00, below red's bits. Weight 0 gives a's colour unchanged.
  const auto wb = static_cast<std::uint32_t>(bWeight256ths);
  const std::uint32_t wa = 256 - wb;
  const std::uint32_t redBlue = (((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * wb) >> 8) & 0xFF00FFu;
  const std::uint32_t green = (((a & 0x00FF00u) * wa + (b & 0x00FF00u) * wb) >> 8) & 0x00FF00u;
  return kOpaque | redBlue | green;
}

PixelRect intersect(PixelRect a, PixelRect b) {
  const int x0 = std::max(a.x, b.x);
  const int y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width);
  const int y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void FrameScaler::makeTaps(std::vector<Tap>& taps, int targetPixels, int framePixels, bool fitMode,
                           int preScale) {
  taps.assign(static_cast<std::size_t>(std::max(targetPixels, 0)), Tap{});
  if (targetPixels <= 0 || framePixels <= 0) return;
  if (!fitMode) {
    // For 640 output pixels and 320 in the frame, whole is 2 and output pixel 5 reads frame pixel
    // 2. The clamp below keeps any remainder on the last frame pixel.
    const int whole = std::max(1, targetPixels / framePixels);
    for (int o = 0; o < targetPixels; ++o) {
      const int first = std::min(o / whole, framePixels - 1);
      taps[static_cast<std::size_t>(o)] = {first, first, 0};
    }
    return;
  }
  // With 200 frame pixels, pre-scale 3 and 480 outputs, output 2 has its centre at 672/256:
  // pre-scaled pixel 2, fraction 160. Pre-scaled pixels 2 and 3 come from frame pixels 0 and 1, so
  // the tap is {0, 1, 160}. Output 0 falls between two copies of frame pixel 0 and needs no
  // mixing.
  const long long scaledPixels = static_cast<long long>(framePixels) * preScale;
  for (int o = 0; o < targetPixels; ++o) {
    // The centre of output pixel o in the pre-scaled frame.
    const long long centre256ths = (2LL * o + 1) * scaledPixels * 256 / (2LL * targetPixels) - 128;
    long long pixel = 0;
    int fraction256ths = 0;
    if (centre256ths > 0) {
      pixel = centre256ths >> 8;
      fraction256ths = static_cast<int>(centre256ths & 255);
    }
    // The last pre-scaled pixel has no neighbour to mix with; without this, second could index
    // beyond the frame.
    if (pixel >= scaledPixels - 1) {
      pixel = scaledPixels - 1;
      fraction256ths = 0;
    }
    const int first = static_cast<int>(pixel / preScale);
    const int second = static_cast<int>((pixel + 1) / preScale);
    if (fraction256ths == 0 || second == first) {
      taps[static_cast<std::size_t>(o)] = {first, first, 0};
    } else {
      taps[static_cast<std::size_t>(o)] = {first, second, fraction256ths};
    }
  }
}

bool FrameScaler::configure(PixelSize frame, bool pixelScreen, PixelSize output) {
  // Unchanged inputs keep the fit and taps; true means they were rebuilt.
  if (frame == frame_ && pixelScreen == pixelScreen_ && output == output_) return false;
  frame_ = frame;
  pixelScreen_ = pixelScreen;
  output_ = output;
  fit_ = fitFrame(frame, pixelScreen, output);
  makeTaps(columns_, fit_.target.width, frame.width, fit_.fitMode, fit_.preScaleX);
  makeTaps(rows_, fit_.target.height, frame.height, fit_.fitMode, fit_.preScaleY);
  return true;
}

void FrameScaler::paint(const IndexedFrame& frame, const std::array<std::uint32_t, 16>& colours,
                        std::uint32_t* pixels, int pitchPixels, PixelRect area) const {
  // pixels points at the output's top left corner, not the area's, and the pitch counts pixels,
  // not bytes.
  area = intersect(area, {0, 0, output_.width, output_.height});
  if (area.width <= 0) return;
  const PixelRect target = fit_.target;
  // The taps index a frame of the configured size; with another size, or too few pixels, the area
  // is painted black.
  const bool usable = frame.width == frame_.width && frame.height == frame_.height &&
                      frame.pixels.size() >= static_cast<std::size_t>(frame.width) * frame.height;
  const PixelRect inside = usable ? intersect(area, target) : PixelRect{};
  for (int y = area.y; y < area.y + area.height; ++y) {
    std::uint32_t* out = pixels + static_cast<std::ptrdiff_t>(y) * pitchPixels;
    if (inside.width <= 0 || y < inside.y || y >= inside.y + inside.height) {
      std::fill(out + area.x, out + area.x + area.width, kBlack);
      continue;
    }
    std::fill(out + area.x, out + inside.x, kBlack);
    std::fill(out + inside.x + inside.width, out + area.x + area.width, kBlack);
    const Tap& row = rows_[static_cast<std::size_t>(y - target.y)];
    const std::uint8_t* upper = frame.pixels.data() + static_cast<std::size_t>(row.first) * frame.width;
    const std::uint8_t* lower = frame.pixels.data() + static_cast<std::size_t>(row.second) * frame.width;
    const Tap* column = columns_.data() + (inside.x - target.x);
    std::uint32_t* end = out + inside.x + inside.width;
    for (std::uint32_t* o = out + inside.x; o != end; ++o, ++column) {
      const std::uint8_t a = upper[column->first];
      const std::uint8_t b = upper[column->second];
      std::uint32_t value =
          a == b ? colours[a & 15] : mix(colours[a & 15], colours[b & 15], column->secondWeight256ths);
      if (row.secondWeight256ths != 0) {
        const std::uint8_t c = lower[column->first];
        const std::uint8_t d = lower[column->second];
        // When the lower pair equals the upper one, mixing the rows would change nothing.
        if (c != a || d != b) {
          const std::uint32_t below =
              c == d ? colours[c & 15] : mix(colours[c & 15], colours[d & 15], column->secondWeight256ths);
          value = mix(value, below, row.secondWeight256ths);
        }
      }
      *o = value;
    }
  }
}

PixelRect FrameScaler::outputOf(PixelRect frameArea) const {
  if (frameArea.width <= 0 || frameArea.height <= 0 || columns_.empty() || rows_.empty()) return {};
  // Taps only grow along the output, so the outputs reading a span of frame pixels are a span too.
  auto span = [](const std::vector<Tap>& taps, int from, int to, int& low, int& high) {
    low = -1;
    high = -1;
    for (int o = 0; o < static_cast<int>(taps.size()); ++o) {
      const Tap& tap = taps[static_cast<std::size_t>(o)];
      // Both pixels of a tap count: the tap {0, 1, 160} is found for frame pixel 0 and for 1,
      // since a change to either alters that output.
      if (tap.second >= from && tap.first < to) {
        if (low < 0) low = o;
        high = o;
      } else if (tap.first >= to) {
        break;
      }
    }
  };
  int x0, x1, y0, y1;
  span(columns_, frameArea.x, frameArea.x + frameArea.width, x0, x1);
  span(rows_, frameArea.y, frameArea.y + frameArea.height, y0, y1);
  if (x0 < 0 || y0 < 0) return {};
  return {fit_.target.x + x0, fit_.target.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Gives for each output row the one colour number that fills the given columns, or -1 when there
// is none; columns wholly outside the output give -1 throughout. Each frame row is tested once,
// then the taps carry the answers to the output rows. Rows outside the frame are 0, the border's
// black, as is every row when the frame is not usable.
void FrameScaler::plainRows(const IndexedFrame& frame, int x, int width, std::vector<int>& colours) const {
  colours.assign(static_cast<std::size_t>(std::max(output_.height, 0)), -1);
  const PixelRect area = intersect({x, 0, width, output_.height}, {0, 0, output_.width, output_.height});
  if (area.width <= 0) return;
  const PixelRect target = fit_.target;
  const bool usable = frame.width == frame_.width && frame.height == frame_.height && frame.width > 0 &&
                      frame.pixels.size() >= static_cast<std::size_t>(frame.width) * frame.height;
  const PixelRect inside = usable ? intersect(area, target) : PixelRect{};
  // Black round the frame, where the columns reach beyond it.
  const bool blackBeside = inside.width < area.width;
  std::vector<int> frameRows;
  if (inside.width > 0) {
    // Taps only grow along the output, so the columns read are one span of the frame's.
    const int first = columns_[static_cast<std::size_t>(inside.x - target.x)].first;
    const int last = columns_[static_cast<std::size_t>(inside.x + inside.width - 1 - target.x)].second;
    frameRows.assign(static_cast<std::size_t>(frame.height), -1);
    for (int y = 0; y < frame.height; ++y) {
      const std::uint8_t* row = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
      const int colour = row[first] & 15;
      int column = first + 1;
      while (column <= last && (row[column] & 15) == colour) ++column;
      if (column > last) frameRows[static_cast<std::size_t>(y)] = colour;
    }
  }
  for (int y = 0; y < output_.height; ++y) {
    int colour = 0;
    if (inside.width > 0 && y >= inside.y && y < inside.y + inside.height) {
      const Tap& tap = rows_[static_cast<std::size_t>(y - target.y)];
      const int upper = frameRows[static_cast<std::size_t>(tap.first)];
      // Plain only if both rows read hold the same colour; two rows that are not plain give -1
      // here too.
      colour = upper == frameRows[static_cast<std::size_t>(tap.second)] ? upper : -1;
      // Beside the border, only black keeps the row to one colour.
      if (blackBeside && colour != 0) colour = -1;
    }
    colours[static_cast<std::size_t>(y)] = colour;
  }
}

}  // namespace tesorivo
