/*
 * Turns the drawn-over cells of a graphics screen into block glyphs with two colours each. The
 * constructor sets up one chafa canvas of kColumns by kMaxRows cells, which render reuses together
 * with the RGBA buffer. render converts the whole pixel screen, lets chafa choose a symbol for
 * each cell, then copies just the drawn-over cells into the grid. It has to run after the grid was
 * filled with characters, since it leaves the other cells as they are.
 */
#include "hosts/terminal/pixel_cells.hpp"

#include <chafa.h>

#include "machine/frame.hpp"

namespace tesorivo {

PixelCells::PixelCells(bool basicBlocks)
    : rgba_(static_cast<std::size_t>(kPixelWidth) * kPixelHeight * 4, 0xFF) {
  symbols_ = chafa_symbol_map_new();
  if (basicBlocks) {
    for (const gunichar block : {U' ', U'█', U'▀', U'▄', U'▌', U'▐'}) {
      chafa_symbol_map_add_by_range(symbols_, block, block);
    }
  } else {
    // Block elements only: every terminal font has them, and the box-drawing lines chafa could also
    // pick turn thin plot lines into dashes. No stipples (they blur the 16 colours), nothing wide.
    chafa_symbol_map_add_by_tags(
        symbols_, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE |
                                               CHAFA_SYMBOL_TAG_SOLID));
    chafa_symbol_map_remove_by_tags(
        symbols_, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_STIPPLE));
  }
  config_ = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config_, kColumns, kMaxRows);
  chafa_canvas_config_set_cell_geometry(config_, 8, 8);
  chafa_canvas_config_set_canvas_mode(config_, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_pixel_mode(config_, CHAFA_PIXEL_MODE_SYMBOLS);
  chafa_canvas_config_set_color_space(config_, CHAFA_COLOR_SPACE_RGB);
  // Dithering and preprocessing stay off, so that chafa works from the palette colours as render
  // wrote them.
  chafa_canvas_config_set_dither_mode(config_, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config_, FALSE);
  chafa_canvas_config_set_symbol_map(config_, symbols_);
  canvas_ = chafa_canvas_new(config_);
}

PixelCells::~PixelCells() {
  if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
  if (config_ != nullptr) chafa_canvas_config_unref(config_);
  if (symbols_ != nullptr) chafa_symbol_map_unref(symbols_);
}

void PixelCells::render(const ScreenMemory& screen, TermGrid& grid) {
  if (canvas_ == nullptr || !screen.isGraphics()) return;
  bool any = false;
  // The scan ends at the first drawn-over cell. A screen with none skips the costly conversion
  // below and leaves the grid untouched.
  for (int row = 1; row <= kMaxRows && !any; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (screen.cellDrawnOver(row, column)) {
        any = true;
        break;
      }
    }
  }
  if (!any) return;

  std::uint8_t* out = rgba_.data();
  for (int y = 0; y < kPixelHeight; ++y) {
    const std::uint8_t* in = screen.pixelRow(y);
    for (int x = 0; x < kPixelWidth; ++x, out += 4) {
      const std::uint32_t rgb = kPalette[in[x] & 15u];
      // The fourth byte of each pixel keeps the 0xFF it got in the constructor, so every pixel
      // stays opaque.
      out[0] = static_cast<std::uint8_t>(rgb >> 16);
      out[1] = static_cast<std::uint8_t>(rgb >> 8);
      out[2] = static_cast<std::uint8_t>(rgb);
    }
  }
  chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), kPixelWidth,
                               kPixelHeight, kPixelWidth * 4);
  for (int row = 1; row <= kMaxRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!screen.cellDrawnOver(row, column)) continue;
      gint foreground = 0;
      gint background = 0;
      // chafa counts columns and rows from 0, the grid from 1.
      chafa_canvas_get_colors_at(canvas_, column - 1, row - 1, &foreground, &background);
      TermCell& cell = grid.at(row, column);
      cell.glyph = chafa_canvas_get_char_at(canvas_, column - 1, row - 1);
      // chafa reports a transparent colour as -1; it becomes black here.
      cell.foreground = foreground < 0 ? 0u : static_cast<std::uint32_t>(foreground) & 0xFFFFFF;
      cell.background = background < 0 ? 0u : static_cast<std::uint32_t>(background) & 0xFFFFFF;
      cell.blink = false;
    }
  }
}

}  // namespace tesorivo
