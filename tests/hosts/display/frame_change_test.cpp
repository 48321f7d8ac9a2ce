#include "hosts/display/frame_change.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/host_support.hpp"

namespace tesorivo {
namespace {

using test::blankFrame;

void set(IndexedFrame& frame, int x, int y, std::uint8_t colour) {
  frame.pixels[static_cast<std::size_t>(y) * frame.width + x] = colour;
}

TEST(FrameChange, ChangedAreasAreBandsOfRowsEachAsWideAsItsChanges) {
  const IndexedFrame a = blankFrame(640, 480);
  EXPECT_EQ(changedAreas(a, a).count, 0);
  EXPECT_EQ(changedAreas(a, a).bounds(), PixelRect{});

  // Two rows next to each other make one band; a lone pixel in the far corner of another row, a
  // second one.
  IndexedFrame b = a;
  set(b, 20, 10, 3);
  set(b, 25, 11, 3);
  set(b, 639, 300, 3);
  const ChangedAreas changed = changedAreas(a, b);
  ASSERT_EQ(changed.count, 2);
  EXPECT_EQ(changed.areas[0], (PixelRect{20, 10, 6, 2}));
  EXPECT_EQ(changed.areas[1], (PixelRect{639, 300, 1, 1}));
  EXPECT_EQ(changed.bounds(), (PixelRect{20, 10, 620, 291}));

  // The first and the last row and column are found too.
  IndexedFrame corners = a;
  set(corners, 0, 0, 1);
  set(corners, 639, 479, 1);
  const ChangedAreas edges = changedAreas(a, corners);
  ASSERT_EQ(edges.count, 2);
  EXPECT_EQ(edges.areas[0], (PixelRect{0, 0, 1, 1}));
  EXPECT_EQ(edges.areas[1], (PixelRect{639, 479, 1, 1}));
}

TEST(FrameChange, MoreBandsThanThereIsRoomForComeAsOneRectangleAroundThemAll) {
  const IndexedFrame a = blankFrame(640, 480);
  IndexedFrame room = a;
  for (int band = 0; band < kMaxChangedAreas; ++band) set(room, 100 + band, 2 * band, 9);
  EXPECT_EQ(changedAreas(a, room).count, kMaxChangedAreas);

  IndexedFrame striped = a;
  for (int y = 0; y < 40; y += 2) set(striped, 100 + y, y, 9);
  const ChangedAreas changed = changedAreas(a, striped);
  ASSERT_EQ(changed.count, 1);
  EXPECT_EQ(changed.areas[0], (PixelRect{100, 0, 39, 39}));
}

TEST(FrameChange, FramesOfAnotherSizeOrWithoutTheirPixelsDifferEverywhere) {
  const IndexedFrame text = blankFrame(640, 400);
  const IndexedFrame graphics = blankFrame(640, 480);
  ChangedAreas changed = changedAreas(text, graphics);
  ASSERT_EQ(changed.count, 1);
  EXPECT_EQ(changed.areas[0], (PixelRect{0, 0, 640, 480}));

  IndexedFrame unfilled = graphics;
  unfilled.pixels.resize(100);
  changed = changedAreas(unfilled, graphics);
  ASSERT_EQ(changed.count, 1);
  EXPECT_EQ(changed.areas[0], (PixelRect{0, 0, 640, 480}));

  // Nothing to show: nothing changed.
  EXPECT_EQ(changedAreas(graphics, IndexedFrame{}).count, 0);
}

// A page's RGBA picture: a change in any byte of a pixel is that pixel's.
TEST(FrameChange, PixelsOfSeveralBytesAreFoundWhole) {
  const PixelSize size{640, 400};
  const std::vector<std::uint32_t> before(static_cast<std::size_t>(size.width) * size.height, 0xFF000000u);
  std::vector<std::uint32_t> after = before;
  after[static_cast<std::size_t>(16) * size.width + 80] = 0xFF0000AAu;  // red's byte alone
  after[static_cast<std::size_t>(17) * size.width + 87] = 0x01000000u;  // alpha's byte alone
  const auto rows = [&](const std::vector<std::uint32_t>& pixels) {
    return PixelRows{reinterpret_cast<const std::uint8_t*>(pixels.data()), size, 4};
  };
  const ChangedAreas changed = changedAreas(rows(before), rows(after));
  ASSERT_EQ(changed.count, 1);
  EXPECT_EQ(changed.areas[0], (PixelRect{80, 16, 8, 2}));

  // Pictures whose pixels are of another size are not the same picture.
  const ChangedAreas other = changedAreas(rows(before), {rows(after).bytes, {2560, 400}, 1});
  ASSERT_EQ(other.count, 1);
  EXPECT_EQ(other.areas[0], (PixelRect{0, 0, 2560, 400}));
}

}  // namespace
}  // namespace tesorivo
