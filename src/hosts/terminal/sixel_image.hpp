#pragma once
// Pixels as a sixel image, the DEC VT340's graphics that xterm, mlterm, foot, WezTerm, Konsole and
// Windows Terminal draw: a colour register for each colour, six rows of pixels a line.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tesorivo {

// Sixel gives each colour channel in whole percent.
inline constexpr int kMaxSixelRegisters = 1024;
constexpr int sixelPercent(int channel) { return (channel * 100 + 127) / 255; }

class SixelImage {
 public:
  // Appends the image of `width` x `height` pixels (0x..RRGGBB, rows `pitchPixels` apart) as a sixel
  // image drawn at the cursor: its own palette of at most `registers` colours (2 to 1024), the 16 PC colours
  // in registers 0-15 where there are that many (so that they keep their registers from image to image on
  // terminals that share them). A picture of more colours keeps the most used and draws each other
  // colour in the nearest of those; false then. Every pixel is drawn; the rows below the last one, up
  // to the sixel line's six, are left as they are.
  bool append(const std::uint32_t* pixels, int pitchPixels, int width, int height, int registers,
              std::string& out);

 private:
  struct Colour {
    std::uint32_t percent = 0;  // the channels in percent, 0x00RRGGBB
    int count = 0;
    int reg = -1;       // the register it is drawn in
    bool kept = false;  // it has its register; the others are drawn in their nearest kept colour's
  };
  static constexpr std::size_t kTableSize = 1 << 13;  // a power of two: many more than the registers
  int colourSlot(std::uint32_t percent);
  void chooseRegisters(int registers);
  void appendSixelLine(int top, int rows, int width, std::string& out);

  std::array<int, kTableSize> table_{};     // slot + 1 of each colour's hash place, 0: free
  std::array<int, 11 * 11 * 11> coarse_{};  // slot + 1 of each 10 % step, once the table is full
  std::vector<Colour> colours_;
  std::vector<std::uint16_t> registersOfPixels_;
  std::vector<int> firstColumn_;
  std::vector<int> lastColumn_;
  std::vector<int> presentRegisters_;
  std::vector<int> order_;
  std::vector<bool> taken_;
};

}  // namespace tesorivo
