// What a terminal frame of the pixel screen costs: the block symbols of the drawn-over cells, and
// the cells that changed between two frames; in the terminal's own pixels, the whole picture and a
// blink's rows as sixel images and kitty's PNGs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "hosts/terminal/pixel_cells.hpp"
#include "hosts/terminal/pixel_picture.hpp"
#include "hosts/terminal/terminal_grid.hpp"
#include "machine/frame.hpp"
#include "machine/screen_memory.hpp"

namespace tesorivo {
namespace {

// A chart-like screen: a text legend over a band of stripes and boxes in all 16 colours.
std::unique_ptr<ScreenMemory> chartLikeScreen(int shift) {
  auto screen = std::make_unique<ScreenMemory>();
  screen->reset(ScreenSetup::Graphics640x480);
  for (int y = 64; y < 480; y += 3) {
    for (int x = 0; x < 640; x += 5) {
      screen->fillRectangle(x, y, std::min(x + 3, 639), std::min(y + 1, 479),
                            static_cast<std::uint8_t>((x / 40 + y / 30 + shift) % 16));
    }
  }
  for (int column = 1; column <= 40; ++column)
    screen->putCharacter(1 + column % 6, column, 'A' + column % 26, 11);
  return screen;
}

void PixelCellsWholeScreen(benchmark::State& state) {
  const auto screen = chartLikeScreen(0);
  PixelCells pixels;
  TermGrid grid;
  for (auto _ : state) {
    fillGridFromCells(*screen, grid);
    pixels.render(*screen, grid);
    benchmark::DoNotOptimize(grid.cells.data());
  }
}
BENCHMARK(PixelCellsWholeScreen)->Unit(benchmark::kMillisecond);

void GridDiffWholeScreen(benchmark::State& state) {
  const auto before = chartLikeScreen(0);
  const auto after = chartLikeScreen(1);
  PixelCells pixels;
  TermGrid shown;
  TermGrid wanted;
  fillGridFromCells(*before, shown);
  pixels.render(*before, shown);
  fillGridFromCells(*after, wanted);
  pixels.render(*after, wanted);
  std::string out;
  out.reserve(512 * 1024);
  for (auto _ : state) {
    out.clear();
    appendGridDiff(shown, wanted, state.range(0) != 0 ? ColourDepth::TrueColour : ColourDepth::Ansi16, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(GridDiffWholeScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The chart-like screen into 80x24 cells of 10x20 pixels (640x480 at 1x): the whole picture each time.
void PixelPictureWholeScreen(benchmark::State& state) {
  const auto screen = chartLikeScreen(0);
  IndexedFrame frame;
  renderFrame(*screen, frame);
  const PixelMode mode = state.range(0) == 0 ? PixelMode::Sixel : PixelMode::Kitty;
  PixelPicture picture(mode);
  std::string out;
  for (auto _ : state) {
    out.clear();
    picture.forget();
    picture.show(frame, true, {80, 24, 10, 20}, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(PixelPictureWholeScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A blink of one line of text: the frame compared and the rows of cells it touched sent.
void PixelPictureBlinkOfOneLine(benchmark::State& state) {
  auto screen = std::make_unique<ScreenMemory>();
  screen->reset(ScreenSetup::Graphics640x480);
  for (int column = 30; column <= 45; ++column) screen->putCharacter(40, column, 'A' + column % 26, 14);
  IndexedFrame shown;
  IndexedFrame hidden;
  renderFrame(*screen, shown);
  hidden = shown;
  for (int y = 312; y < 320; ++y)
    for (int x = 232; x < 360; ++x) hidden.pixels[static_cast<std::size_t>(y) * 640 + x] = 0;
  const PixelMode mode = state.range(0) == 0 ? PixelMode::Sixel : PixelMode::Kitty;
  PixelPicture picture(mode);
  std::string out;
  picture.show(shown, true, {80, 24, 10, 20}, out);
  bool phase = false;
  for (auto _ : state) {
    out.clear();
    phase = !phase;
    picture.show(phase ? hidden : shown, true, {80, 24, 10, 20}, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(PixelPictureBlinkOfOneLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesorivo
