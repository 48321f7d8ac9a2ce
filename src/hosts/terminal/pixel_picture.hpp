#pragma once
// The screen in a terminal's own pixels: each frame fitted into the terminal's pixel area as the
// window fits it (FrameScaler), and only the cells whose pixels changed sent again, as sixel bands,
// kitty images replaced by their ids, or iTerm2 images.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/display/frame_scaler.hpp"
#include "hosts/terminal/pixel_mode.hpp"
#include "hosts/terminal/sixel_image.hpp"
#include "machine/frame.hpp"

namespace tesorivo {

// The terminal's cells and the pixels of each.
struct CellGrid {
  int columns = 0;
  int rows = 0;
  int cellWidth = 8;
  int cellHeight = 16;
  PixelSize pixels() const { return {columns * cellWidth, rows * cellHeight}; }
  bool operator==(const CellGrid&) const = default;
};

// The kitty images' ids: one image a strip of cell rows, at most kMaxKittyImages of them.
inline constexpr std::uint32_t kFirstKittyImageId = 0x54510000;
inline constexpr int kMaxKittyImages = 256;

class PixelPicture {
 public:
  explicit PixelPicture(PixelMode mode) : mode_(mode) {}

  // Sixel: how many colour registers an image may use, and the largest image the terminal takes
  // (0: no limit), which larger pictures are cut into.
  void setSixelLimits(int registers, int maxWidthPixels, int maxHeightPixels);

  // Appends what brings the terminal from what it shows to `frame`: the whole picture after a new
  // grid, a new fit or forget(), else the rows of cells whose pixels changed. Each image is placed
  // with a cursor move; the cursor is left anywhere.
  void show(const IndexedFrame& frame, bool pixelScreen, const CellGrid& grid, std::string& out);
  // The terminal's screen was cleared: the next show() sends everything again (kitty: after deleting
  // the images it placed).
  void forget() { whole_ = true; }

  // Kitty: how many image ids (from kFirstKittyImageId) this picture has used so far.
  int kittyIdsUsed() const { return kittyIdsUsed_; }

 private:
  struct CellRect {
    int column = 0;  // 0-based
    int row = 0;
    int columns = 0;
    int rows = 0;
  };
  void markChanges(const IndexedFrame& frame, const CellRect& target);
  void sendBands(const IndexedFrame& frame, const CellRect& target, std::string& out);
  void sendKittyStrips(const IndexedFrame& frame, const CellRect& target, std::string& out);
  void sendImage(const IndexedFrame& frame, const CellRect& cells, std::uint32_t kittyId, std::string& out);

  PixelMode mode_;
  CellGrid grid_{};
  FrameScaler scaler_;
  IndexedFrame shown_;
  bool whole_ = true;
  std::array<std::uint32_t, 16> colours_ = windowColours();
  std::vector<std::uint32_t> pixels_;  // the terminal's pixel area, painted where images are sent
  std::vector<int> firstChanged_;      // for each cell row, the first and last columns to send, or -1
  std::vector<int> lastChanged_;
  SixelImage sixel_;
  int registers_ = 256;
  int sixelMaxWidth_ = 0;
  int sixelMaxHeight_ = 0;
  std::string png_;
  int kittyIdsUsed_ = 0;
  int kittyIdsPlaced_ = 0;  // placed since the last clear
};

}  // namespace tesorivo
