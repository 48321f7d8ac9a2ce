#pragma once
#include <cstdint>
#include <vector>

#include "hosts/terminal/terminal_grid.hpp"
#include "machine/screen_memory.hpp"

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaCanvasConfig ChafaCanvasConfig;
typedef struct ChafaSymbolMap ChafaSymbolMap;

namespace tesorivo {

// Draws the cells of the pixel screen that hold pixels (drawn over by the graphics primitives) as
// block symbols with a foreground and a background colour each, one terminal cell per 8x8 cell.
class PixelCells {
 public:
  // basicBlocks: only the half and full blocks of the PC's own font, for consoles whose font has
  // nothing more (the Linux console).
  explicit PixelCells(bool basicBlocks = false);
  ~PixelCells();
  PixelCells(const PixelCells&) = delete;
  PixelCells& operator=(const PixelCells&) = delete;

  // Overwrites the drawn-over cells of `grid` from the pixels of `screen` (the pixel screen).
  void render(const ScreenMemory& screen, TermGrid& grid);

 private:
  ChafaSymbolMap* symbols_ = nullptr;
  ChafaCanvasConfig* config_ = nullptr;
  ChafaCanvas* canvas_ = nullptr;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace tesorivo
