/*
 * Decodes the embedded PNG and hands it to SDL as the window's icon, returning false if either
 * step fails.
 */
#include "hosts/window/window_icon.hpp"

#include <optional>
#include <string_view>

#include "hosts/pictures/png.hpp"

namespace tesorivo {

bool setWindowIcon(SDL_Window* window) {
  std::optional<RgbaPicture> icon =
      decodePng(std::string_view(reinterpret_cast<const char*>(kWindowIconPng), kWindowIconPngSize));
  if (!icon) return false;
  // The surface only borrows the decoded pixels, four bytes each, so icon has to live until the
  // surface is freed.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels.data(), icon->width, icon->height,
                                                            32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return false;
  // SDL copies the pixels into the window's property.
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
  return true;
}

}  // namespace tesorivo
