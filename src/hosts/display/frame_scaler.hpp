#pragma once
// A display's pixels (the window's, the terminal's images) made from the indexed frame on the
// processor, as fitFrame places it, so that a change of a few cells (a blink, the cursor) redraws and
// sends only those few cells' pixels.
#include <array>
#include <cstdint>
#include <vector>

#include "hosts/display/frame_fit.hpp"
#include "machine/frame.hpp"

namespace tesorivo {

// The 16 PC colours as the window's pixels hold them: 0xFFRRGGBB.
std::array<std::uint32_t, 16> windowColours();

class FrameScaler {
 public:
  // The frame's size and kind and the output's size; false when they are what they were.
  bool configure(PixelSize frame, bool pixelScreen, PixelSize output);
  const FrameFit& fit() const { return fit_; }

  // Paints the output pixels of `area` (clipped to the output) as 0xFFRRGGBB: the frame inside the
  // fit's target, black around it. Integer mode repeats each frame pixel; fit mode samples the sharp
  // whole pre-scale of the frame linearly, as a smooth scale of it would.
  void paint(const IndexedFrame& frame, const std::array<std::uint32_t, 16>& colours, std::uint32_t* pixels,
             int pitchPixels, PixelRect area) const;
  // The output pixels that depend on the frame pixels of `frameArea`; empty when none do.
  PixelRect outputOf(PixelRect frameArea) const;
  // For each output row, the colour number that all the pixels paint() gives it in the output
  // columns [x, x + width) show (0, black, round the frame), or -1 when they are not all alike.
  void plainRows(const IndexedFrame& frame, int x, int width, std::vector<int>& colours) const;

 private:
  // One output column (or row) of the target: the frame column it reads, the next one, and the
  // next one's weight (0: the first alone).
  struct Tap {
    int first = 0;
    int second = 0;
    int secondWeight256ths = 0;
  };
  static void makeTaps(std::vector<Tap>& taps, int targetPixels, int framePixels, bool fitMode, int preScale);

  PixelSize frame_;
  bool pixelScreen_ = false;
  PixelSize output_;
  FrameFit fit_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
};

}  // namespace tesorivo
