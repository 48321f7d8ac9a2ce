/*
 * Encodes a rectangle of pixels as one sixel image with its own palette. append() first maps the
 * pixels to colour slots and counts their use, then has registers shared out by that count,
 * replaces the slots with registers, and writes the palette and the picture in lines six pixels
 * high. The tables and lists are members that successive calls reuse, so append() resets them
 * before it fills them. An image with too many colours is still written, with the less used ones
 * merged into near ones.
 */
#include "hosts/terminal/sixel_image.hpp"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "machine/frame.hpp"

namespace tesorivo {

namespace {

// Packs the three percentages into the byte positions of the RGB value. RGB values that give the
// same percentages become one colour, as sixel could not tell them apart.
std::uint32_t percentOf(std::uint32_t rgb) {
  return static_cast<std::uint32_t>(sixelPercent(static_cast<int>((rgb >> 16) & 255)) << 16 |
                                    sixelPercent(static_cast<int>((rgb >> 8) & 255)) << 8 |
                                    sixelPercent(static_cast<int>(rgb & 255)));
}

// The sum of squared differences; without the root it still orders colours by nearness.
long percentDistance(std::uint32_t a, std::uint32_t b) {
  long sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const long d = static_cast<long>((a >> shift) & 255) - static_cast<long>((b >> shift) & 255);
    sum += d * d;
  }
  return sum;
}

// The PC colour (0-15) that is this colour in percent, or -1.
int pcColourOf(std::uint32_t percent) {
  for (int i = 0; i < 16; ++i) {
    if (percentOf(kPalette[static_cast<std::size_t>(i)]) == percent) return i;
  }
  return -1;
}

void appendNumber(std::string& out, int number) {
  // The longest int, -2147483648, takes 11 characters.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

// A run of one sixel: "!count" and the sixel where that is shorter.
void appendRun(std::string& out, char sixel, int count) {
  // Four of a sixel shorten to three characters, such as "!4?"; for three the two forms are
  // equally long, so they are written out.
  if (count > 3) {
    out += '!';
    appendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

// Finds the slot of a colour, adding it when new. Table entries hold the slot plus one, so 0 marks
// a free place; a clash moves on to the next place, wrapping at the end.
int SixelImage::colourSlot(std::uint32_t percent) {
  std::size_t place = (percent * 2654435761u >> 19) & (kTableSize - 1);
  for (;;) {
    const int slot = table_[place];
    if (slot == 0) break;
    if (colours_[static_cast<std::size_t>(slot - 1)].percent == percent) return slot - 1;
    place = (place + 1) & (kTableSize - 1);
  }
  // Exact colours fill at most half of the table, which guarantees a free place to end the search
  // above.
  if (colours_.size() < kTableSize / 2) {
    colours_.push_back({percent, 0, -1});
    table_[place] = static_cast<int>(colours_.size());
    return static_cast<int>(colours_.size()) - 1;
  }
  // A picture of thousands of colours: the rest in steps of 10 %, each step a colour of its own.
  auto step = [](std::uint32_t channel) { return (channel + 5) / 10; };
  // Each channel has 11 steps, 0 to 10, which make one index: 47, 12 and 100 % give steps 5, 1 and
  // 10, so 5 * 121 + 1 * 11 + 10 = 626, and the colour becomes 50, 10 and 100 %. These slots stay
  // out of table_, so the exact search never returns them.
  const std::size_t coarse = step(percent >> 16) * 121 + step(percent >> 8 & 255) * 11 + step(percent & 255);
  if (coarse_[coarse] == 0) {
    colours_.push_back(
        {static_cast<std::uint32_t>(step(percent >> 16) * 10 << 16 | step(percent >> 8 & 255) * 10 << 8 |
                                    step(percent & 255) * 10),
         0, -1});
    coarse_[coarse] = static_cast<int>(colours_.size());
  }
  return coarse_[coarse] - 1;
}

// Gives each colour slot a register. The most used colours get one of their own, up to the number
// of registers; the rest share. With 300 colours and 256 registers, the 44 least used are merged.
void SixelImage::chooseRegisters(int registers) {
  const std::size_t count = colours_.size();
  std::vector<int>& order = order_;
  order.resize(count);
  std::iota(order.begin(), order.end(), 0);
  // The most used first; a tie to the colour seen first, so the same picture gives the same bytes.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return colours_[static_cast<std::size_t>(a)].count > colours_[static_cast<std::size_t>(b)].count;
  });
  const std::size_t kept = std::min(count, static_cast<std::size_t>(registers));
  std::vector<bool>& taken = taken_;
  taken.assign(static_cast<std::size_t>(registers), false);
  // With 16 registers or more, a kept PC colour takes the register of its own number. This pass
  // comes first, so that no other colour occupies that number.
  if (registers >= 16) {
    for (std::size_t i = 0; i < kept; ++i) {
      Colour& colour = colours_[static_cast<std::size_t>(order[i])];
      const int pc = pcColourOf(colour.percent);
      if (pc >= 0) {
        colour.reg = pc;
        taken[static_cast<std::size_t>(pc)] = true;
      }
    }
  }
  int next = registers >= 16 ? 16 : 0;
  for (std::size_t i = 0; i < kept; ++i) {
    Colour& colour = colours_[static_cast<std::size_t>(order[i])];
    if (colour.reg >= 0) continue;
    // After the registers above the PC colours, those of the PC colours the picture lacks.
    while (next < registers && taken[static_cast<std::size_t>(next)]) ++next;
    // Starting again at 0 finds a free register, because no more colours are kept than there are
    // registers.
    if (next >= registers) {
      next = 0;
      while (taken[static_cast<std::size_t>(next)]) ++next;
    }
    colour.reg = next;
    taken[static_cast<std::size_t>(next)] = true;
  }
  for (std::size_t i = 0; i < kept; ++i) colours_[static_cast<std::size_t>(order[i])].kept = true;
  for (std::size_t i = kept; i < count; ++i) {
    Colour& colour = colours_[static_cast<std::size_t>(order[i])];
    const Colour* nearest = &colours_[static_cast<std::size_t>(order[0])];
    for (std::size_t k = 1; k < kept; ++k) {
      const Colour& candidate = colours_[static_cast<std::size_t>(order[k])];
      // The strict comparison leaves a tie with the earlier candidate, which is the more used one.
      if (percentDistance(candidate.percent, colour.percent) <
          percentDistance(nearest->percent, colour.percent))
        nearest = &candidate;
    }
    colour.reg = nearest->reg;
  }
}

bool SixelImage::append(const std::uint32_t* pixels, int pitchPixels, int width, int height, int registers,
                        std::string& out) {
  if (width <= 0 || height <= 0) return true;
  // At least two registers are used, whatever the caller passes, and no more than the encoder's
  // own maximum.
  registers = std::clamp(registers, 2, kMaxSixelRegisters);
  table_.fill(0);
  coarse_.fill(0);
  colours_.clear();
  registersOfPixels_.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitchPixels;
    std::uint16_t* slots = &registersOfPixels_[static_cast<std::size_t>(y) * width];
    // Neighbouring pixels are often alike, so the last RGB value and its slot are remembered and
    // the conversion and search run only when the value changes. The top byte is masked off and
    // plays no part.
    std::uint32_t lastRgb = row[0] & 0xFFFFFF;
    int slot = colourSlot(percentOf(lastRgb));
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = row[x] & 0xFFFFFF;
      if (rgb != lastRgb) {
        slot = colourSlot(percentOf(rgb));
        lastRgb = rgb;
      }
      ++colours_[static_cast<std::size_t>(slot)].count;
      slots[x] = static_cast<std::uint16_t>(slot);
    }
  }
  chooseRegisters(registers);
  // From here the array holds registers instead of slots, which is what appendSixelLine compares
  // with.
  for (std::uint16_t& value : registersOfPixels_) value = static_cast<std::uint16_t>(colours_[value].reg);

  // Parameters: pixels one to one (the raster attributes say so), zero bits left as they are.
  out += "\x1bP0;1;0q\"1;1;";
  appendNumber(out, width);
  out += ';';
  appendNumber(out, height);
  for (const Colour& colour : colours_) {
    // Merged colours share a register with a kept one, so defining them too would overwrite its
    // colour.
    if (!colour.kept) continue;
    out += '#';
    appendNumber(out, colour.reg);
    out += ";2;";
    appendNumber(out, static_cast<int>(colour.percent >> 16));
    out += ';';
    appendNumber(out, static_cast<int>((colour.percent >> 8) & 255));
    out += ';';
    appendNumber(out, static_cast<int>(colour.percent & 255));
  }
  firstColumn_.assign(static_cast<std::size_t>(registers), -1);
  lastColumn_.assign(static_cast<std::size_t>(registers), -1);
  // A height of 20 gives lines of 6, 6, 6 and 2 rows. The '-' moves down to the next line and is
  // left out after the last.
  for (int top = 0; top < height; top += 6) {
    const int rows = std::min(6, height - top);
    appendSixelLine(top, rows, width, out);
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
  // False tells the caller that colours were merged, so it can try smaller pieces.
  return colours_.size() <= static_cast<std::size_t>(registers);
}

// Writes one line in a pass for each register present. It expects the column spans of all
// registers to be -1 on entry and leaves them so for the next line.
void SixelImage::appendSixelLine(int top, int rows, int width, std::string& out) {
  const std::uint16_t* line = &registersOfPixels_[static_cast<std::size_t>(top) * width];
  std::vector<int>& present = presentRegisters_;
  present.clear();
  for (int r = 0; r < rows; ++r) {
    const std::uint16_t* row = line + static_cast<std::ptrdiff_t>(r) * width;
    for (int x = 0; x < width; ++x) {
      const std::size_t reg = row[x];
      if (firstColumn_[reg] < 0) {
        firstColumn_[reg] = x;
        present.push_back(static_cast<int>(reg));
      }
      firstColumn_[reg] = std::min(firstColumn_[reg], x);
      lastColumn_[reg] = std::max(lastColumn_[reg], x);
    }
  }
  std::sort(present.begin(), present.end());
  for (std::size_t k = 0; k < present.size(); ++k) {
    const int reg = present[k];
    // '$' goes back to the left edge, so the next colour is laid over the same line.
    if (k > 0) out += '$';
    out += '#';
    appendNumber(out, reg);
    char run = 0;
    int count = 0;
    const int first = firstColumn_[static_cast<std::size_t>(reg)];
    // '?' is a sixel with no bits set, so it skips the columns before the colour's first pixel.
    // Those after its last are not written at all.
    if (first > 0) appendRun(out, '?', first);
    for (int x = first; x <= lastColumn_[static_cast<std::size_t>(reg)]; ++x) {
      int bits = 0;
      for (int r = 0; r < rows; ++r) {
        if (line[static_cast<std::ptrdiff_t>(r) * width + x] == reg) bits |= 1 << r;
      }
      // The top row is bit 0: pixels in rows 0 and 2 give 1 + 4 = 5, and '?' + 5 is 'D'.
      const char sixel = static_cast<char>('?' + bits);
      // run starts as 0, which no sixel equals, so the first column always begins a new run.
      if (sixel == run) {
        ++count;
        continue;
      }
      if (count > 0) appendRun(out, run, count);
      run = sixel;
      count = 1;
    }
    if (count > 0) appendRun(out, run, count);
    // Only the registers used here are reset, which saves clearing the whole arrays for each line.
    firstColumn_[static_cast<std::size_t>(reg)] = -1;
    lastColumn_[static_cast<std::size_t>(reg)] = -1;
  }
}

}  // namespace tesorivo
