// What the window's pixels cost on the processor: a whole frame scaled to common outputs (a new
// screen, a resize), and the few cells of a blink or the cursor found and repainted.
#include <benchmark/benchmark.h>

#include <vector>

#include "hosts/display/frame_change.hpp"
#include "hosts/display/frame_scaler.hpp"

namespace tesorivo {
namespace {

// A chart-like frame: stripes and boxes in all 16 colours.
IndexedFrame chartLikeFrame() {
  IndexedFrame frame;
  frame.width = kPixelWidth;
  frame.height = kPixelHeight;
  frame.pixels.resize(static_cast<std::size_t>(kPixelWidth) * kPixelHeight);
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < kPixelWidth; ++x)
      frame.pixels[static_cast<std::size_t>(y) * kPixelWidth + x] =
          static_cast<std::uint8_t>((x / 40 + y / 30) % 16);
  return frame;
}

// Args: output width and height.
void ScaleWholeFrame(benchmark::State& state) {
  const PixelSize output{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  const IndexedFrame frame = chartLikeFrame();
  FrameScaler scaler;
  scaler.configure({frame.width, frame.height}, true, output);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(output.width) * output.height);
  const auto palette = windowColours();
  for (auto _ : state) {
    scaler.paint(frame, palette, pixels.data(), output.width, {0, 0, output.width, output.height});
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["fit mode"] = scaler.fit().fitMode ? 1 : 0;
}
BENCHMARK(ScaleWholeFrame)
    ->Args({640, 480})
    ->Args({1366, 768})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

// A blink of "Premi un tasto." on the 80x25 screen in full screen on 1366x768: the frames compared,
// the changed cells repainted.
void BlinkOfOneLine(benchmark::State& state) {
  IndexedFrame shown;
  shown.width = kPixelWidth;
  shown.height = 400;
  shown.pixels.assign(static_cast<std::size_t>(shown.width) * shown.height, 0);
  IndexedFrame next = shown;
  for (int y = 352; y < 368; ++y)
    for (int x = 248; x < 368; x += 2) next.pixels[static_cast<std::size_t>(y) * shown.width + x] = 7;
  const PixelSize output{1366, 768};
  FrameScaler scaler;
  scaler.configure({shown.width, shown.height}, false, output);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(output.width) * output.height);
  const auto palette = windowColours();
  for (auto _ : state) {
    const ChangedAreas changed = changedAreas(shown, next);
    for (int i = 0; i < changed.count; ++i)
      scaler.paint(next, palette, pixels.data(), output.width,
                   scaler.outputOf(changed.areas[static_cast<std::size_t>(i)]));
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BlinkOfOneLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesorivo
