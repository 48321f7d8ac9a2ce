#pragma once
// The window's own icon, for task bars and window switchers: the desktop icons' SVG, drawn into a PNG
// at build time as they are, and embedded.
#include <SDL.h>

#include <cstddef>

namespace tesorivo {

// The PNG's bytes, from the build.
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

// Gives the window its icon (_NET_WM_ICON on X11); false when it cannot, which only leaves the
// desktop's own.
bool setWindowIcon(SDL_Window* window);

}  // namespace tesorivo
