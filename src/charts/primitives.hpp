#pragma once
#include "platform/screen_memory.hpp"

namespace tesorivo {

// The three drawing operations of the pixel screen. Coordinates are single-precision reals rounded
// to the nearest pixel (halves to even); off-screen, infinite or NaN positions draw nothing;
// colours use their low 8 bits and anything above 15 draws as 15.
void setPixel(ScreenMemory& screen, float x, float y, int colour);
void fillBox(ScreenMemory& screen, float x1, float y1, float x2, float y2, int colour);
void drawCircle(ScreenMemory& screen, int cx, int cy, float radius, int colour);

}  // namespace tesorivo
