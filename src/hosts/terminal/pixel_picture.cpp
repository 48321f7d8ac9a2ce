/*
 * Keeps a pixel copy of the terminal's area and sends the parts that differ from the last frame
 * shown. A call to show() fits the frame to the grid, notes for each cell row the span of columns
 * to send, and passes those spans to the kitty or the band sender. Both end in sendImage, which
 * paints the cells into the pixel buffer and encodes them from there. The frame is then stored for
 * the next comparison, so a changed step must keep that order: compare, send, store.
 */
#include "hosts/terminal/pixel_picture.hpp"

#include <algorithm>

#include "hosts/display/frame_change.hpp"
#include "hosts/pictures/png.hpp"
#include "hosts/terminal/image_escapes.hpp"

namespace tesorivo {

namespace {

// Takes 0-based cells; the escape sequence counts from 1.
void moveCursor(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

void PixelPicture::setSixelLimits(int registers, int maxWidthPixels, int maxHeightPixels) {
  registers_ = registers;
  // A negative limit becomes 0, which sendBands takes as no limit.
  sixelMaxWidth_ = std::max(0, maxWidthPixels);
  sixelMaxHeight_ = std::max(0, maxHeightPixels);
}

void PixelPicture::show(const IndexedFrame& frame, bool pixelScreen, const CellGrid& grid, std::string& out) {
  if (grid.columns <= 0 || grid.rows <= 0 || grid.cellWidth <= 0 || grid.cellHeight <= 0 ||
      frame.width <= 0 || frame.height <= 0)
    return;
  const PixelSize size = grid.pixels();
  // The buffer's size and row pitch follow from the grid, so a new grid needs a new buffer. It
  // starts opaque black, and nothing painted for the old layout can be reused.
  if (!(grid == grid_)) {
    grid_ = grid;
    pixels_.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0xFF000000u);
    whole_ = true;
  }
  // configure() has to run for each frame, also when whole_ is already set, because the fit read
  // next comes from it.
  if (scaler_.configure({frame.width, frame.height}, pixelScreen, size)) whole_ = true;
  const PixelRect fitted = scaler_.fit().target;
  if (fitted.width <= 0 || fitted.height <= 0) return;
  // The cells the picture touches; black fills what of them lies round it.
  CellRect target{fitted.x / grid.cellWidth, fitted.y / grid.cellHeight, 0, 0};
  // The far edge is rounded up to a whole cell. With cells 8 wide, a picture at x = 20 and 600
  // wide starts in column 2 and ends before column (20 + 600 + 7) / 8 = 78, which makes 76
  // columns.
  target.columns = (fitted.x + fitted.width + grid.cellWidth - 1) / grid.cellWidth - target.column;
  target.rows = (fitted.y + fitted.height + grid.cellHeight - 1) / grid.cellHeight - target.row;

  firstChanged_.assign(static_cast<std::size_t>(grid.rows), -1);
  lastChanged_.assign(static_cast<std::size_t>(grid.rows), -1);
  if (whole_) {
    // The old images may lie where the new fit puts nothing, so they are deleted before anything
    // is placed. The count starts again at 0 and grows as strips are sent.
    for (int id = 0; mode_ == PixelMode::Kitty && id < kittyIdsPlaced_; ++id)
      appendKittyDelete(kFirstKittyImageId + static_cast<std::uint32_t>(id), out);
    kittyIdsPlaced_ = 0;
    for (int row = target.row; row < target.row + target.rows; ++row) {
      // A full redraw marks each row of the picture across its whole width, so the senders need no
      // separate path for it.
      firstChanged_[static_cast<std::size_t>(row)] = target.column;
      lastChanged_[static_cast<std::size_t>(row)] = target.column + target.columns - 1;
    }
  } else {
    markChanges(frame, target);
  }
  if (mode_ == PixelMode::Kitty) {
    sendKittyStrips(frame, target, out);
  } else {
    sendBands(frame, target, out);
  }
  // Stored only after sending, since markChanges compares against the frame the terminal already
  // has. The early returns above leave both this copy and whole_ untouched, so a pending full
  // redraw stays pending.
  shown_.width = frame.width;
  shown_.height = frame.height;
  shown_.pixels.assign(frame.pixels.begin(), frame.pixels.end());
  whole_ = false;
}

void PixelPicture::markChanges(const IndexedFrame& frame, const CellRect& target) {
  const ChangedAreas changed = changedAreas(shown_, frame);
  for (int i = 0; i < changed.count; ++i) {
    // A changed area is in the frame's pixels; the scaler gives the output pixels it affects,
    // which are then widened to whole cells and clipped to the picture.
    const PixelRect area = scaler_.outputOf(changed.areas[static_cast<std::size_t>(i)]);
    if (area.width <= 0 || area.height <= 0) continue;
    const int firstColumn = std::max(target.column, area.x / grid_.cellWidth);
    const int lastColumn =
        std::min(target.column + target.columns - 1, (area.x + area.width - 1) / grid_.cellWidth);
    const int firstRow = std::max(target.row, area.y / grid_.cellHeight);
    const int lastRow = std::min(target.row + target.rows - 1, (area.y + area.height - 1) / grid_.cellHeight);
    for (int row = firstRow; row <= lastRow; ++row) {
      int& first = firstChanged_[static_cast<std::size_t>(row)];
      int& last = lastChanged_[static_cast<std::size_t>(row)];
      // Several areas can meet in one row, and its span grows to cover them all: columns 2-4 and
      // 9-10 become 2-10, the unchanged cells between included.
      first = first < 0 ? firstColumn : std::min(first, firstColumn);
      last = std::max(last, lastColumn);
    }
  }
}

// Each run of changed rows is one band, as wide as its changes together, cut into images the
// terminal takes.
void PixelPicture::sendBands(const IndexedFrame& frame, const CellRect& target, std::string& out) {
  // Limits are rounded down to whole cells, but to no less than one: 1000 pixels with cells 9 wide
  // allow 111 columns, or 999 pixels.
  const int tileColumns = mode_ == PixelMode::Sixel && sixelMaxWidth_ > 0
                              ? std::max(1, sixelMaxWidth_ / grid_.cellWidth)
                              : target.columns;
  const int tileRows = mode_ == PixelMode::Sixel && sixelMaxHeight_ > 0
                           ? std::max(1, sixelMaxHeight_ / grid_.cellHeight)
                           : target.rows;
  for (int row = target.row; row < target.row + target.rows; ++row) {
    if (firstChanged_[static_cast<std::size_t>(row)] < 0) continue;
    CellRect band{firstChanged_[static_cast<std::size_t>(row)], row, 0, 1};
    int last = lastChanged_[static_cast<std::size_t>(row)];
    // The inner loop moves the outer loop's row on, so a joined row is not sent twice. Row 3 with
    // columns 5-9 and row 4 with columns 2-6 make one band of columns 2-9, two rows high.
    while (row + 1 < target.row + target.rows && firstChanged_[static_cast<std::size_t>(row + 1)] >= 0) {
      ++row;
      band.column = std::min(band.column, firstChanged_[static_cast<std::size_t>(row)]);
      last = std::max(last, lastChanged_[static_cast<std::size_t>(row)]);
      ++band.rows;
    }
    band.columns = last - band.column + 1;
    for (int top = band.row; top < band.row + band.rows; top += tileRows) {
      for (int left = band.column; left <= last; left += tileColumns) {
        const CellRect tile{left, top, std::min(tileColumns, last + 1 - left),
                            std::min(tileRows, band.row + band.rows - top)};
        sendImage(frame, tile, 0, out);
      }
    }
  }
}

// One image a strip of whole rows as wide as the picture, so that each id always stands for the
// same cells and a changed strip replaces its image.
void PixelPicture::sendKittyStrips(const IndexedFrame& frame, const CellRect& target, std::string& out) {
  // Rounded up so that the strips never outnumber the ids: up to 256 rows give one row a strip,
  // 300 rows give two rows a strip and 150 strips.
  const int stripRows = std::max(1, (target.rows + kMaxKittyImages - 1) / kMaxKittyImages);
  for (int strip = 0; strip * stripRows < target.rows; ++strip) {
    const int top = target.row + strip * stripRows;
    const int rows = std::min(stripRows, target.row + target.rows - top);
    bool changed = false;
    for (int row = top; row < top + rows; ++row)
      changed = changed || firstChanged_[static_cast<std::size_t>(row)] >= 0;
    if (!changed) continue;
    // Sent at full width even when one cell changed, because the new image replaces the whole of
    // the old one under that id.
    sendImage(frame, {target.column, top, target.columns, rows},
              kFirstKittyImageId + static_cast<std::uint32_t>(strip), out);
    // The placed count is reset by a full redraw; the used count only grows, so it still covers
    // ids from an earlier, taller layout.
    kittyIdsPlaced_ = std::max(kittyIdsPlaced_, strip + 1);
    kittyIdsUsed_ = std::max(kittyIdsUsed_, strip + 1);
  }
}

void PixelPicture::sendImage(const IndexedFrame& frame, const CellRect& cells, std::uint32_t kittyId,
                             std::string& out) {
  const int pitch = grid_.pixels().width;
  const PixelRect area{cells.column * grid_.cellWidth, cells.row * grid_.cellHeight,
                       cells.columns * grid_.cellWidth, cells.rows * grid_.cellHeight};
  // Only this area of the buffer is brought up to date, so painting must come before the encoders
  // read it. The rest may hold older frames.
  scaler_.paint(frame, colours_, pixels_.data(), pitch, area);
  const std::uint32_t* at = pixels_.data() + static_cast<std::ptrdiff_t>(area.y) * pitch + area.x;
  // Marks the place before the cursor move, so that a sixel retry can drop both the move and the
  // image.
  const std::size_t start = out.size();
  moveCursor(cells.row, cells.column, out);
  switch (mode_) {
    case PixelMode::Sixel:
      // append() writes a complete image even when it returns false. For a single row that image
      // stays, with its surplus colours merged into near ones.
      if (!sixel_.append(at, pitch, area.width, area.height, registers_, out) && cells.rows > 1) {
        // More colours than registers (a scaled screen's blends): a palette for each row of cells.
        out.resize(start);
        // Each call covers one row, so the retry goes no deeper than one level.
        for (int row = cells.row; row < cells.row + cells.rows; ++row)
          sendImage(frame, {cells.column, row, cells.columns, 1}, kittyId, out);
      }
      break;
    case PixelMode::Kitty:
      if (encodeRgbPng(at, pitch, area.width, area.height, png_)) appendKittyImage(png_, kittyId, out);
      break;
    case PixelMode::Iterm:
      if (encodeRgbPng(at, pitch, area.width, area.height, png_))
        appendItermImage(png_, cells.columns, cells.rows, out);
      break;
    case PixelMode::Symbols:
      break;
  }
}

}  // namespace tesorivo
