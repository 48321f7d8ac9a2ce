// What a terminal frame of the pixel screen costs: the block symbols of the drawn-over cells, and
// the cells that changed between two frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "hosts/terminal/pixel_cells.hpp"
#include "hosts/terminal/terminal_grid.hpp"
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

}  // namespace
}  // namespace tesorivo
