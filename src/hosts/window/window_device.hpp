#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosts/display/blink_and_cursor.hpp"
#include "hosts/display/frame_change.hpp"
#include "hosts/display/frame_scaler.hpp"
#include "hosts/display/window_overlay.hpp"
#include "hosts/sound/pc_speaker.hpp"
#include "hosts/window/window.hpp"
#include "machine/device.hpp"
#include "machine/frame.hpp"

namespace tesorivo {

// The PC screen in a window of the desktop, keys from SDL's text input and key presses. The window's
// pixels are made here (FrameScaler) and only the parts that changed are sent to the display, so a
// blinking cursor costs a few cells' worth of work, not a whole frame's.
class WindowDevice final : public Device {
 public:
  WindowDevice() = default;
  ~WindowDevice() override;
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  bool open(const WindowOptions& options, std::string& whyNot);

  Ticks now() override;
  void takeInput(KeyboardQueue& keys, Ticks deadline) override;
  void present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) override;
  void bell() override;
  void finish(const ScreenMemory& screen) override;
  bool screenVanishesAtTheEnd() const override { return true; }

 private:
  bool startVideo(std::string& whyNot);
  std::uint64_t millis() const { return SDL_GetTicks64() - startMillis_; }
  bool stale(const ScreenMemory& screen, const DisplayHints& hints, std::uint64_t atMillis);
  void handle(const SDL_Event& event);
  void handleWindowEvent(const SDL_WindowEvent& event);
  void handleKeyDown(const SDL_KeyboardEvent& event);
  void drain();
  void presentIfDue(const ScreenMemory& screen, const DisplayHints& hints);
  void draw(const ScreenMemory& screen, const DisplayHints& hints);
  // The window's pixels drawn into: its own when they are 32-bit RGB, else staging_; nullptr when
  // there are none.
  SDL_Surface* ourPixels(SDL_Surface* surface, PixelSize output);
  // What one draw painted: the frame's changes, and the note's line.
  struct PaintedAreas {
    static constexpr int kMax = kMaxChangedAreas + 2;
    std::array<PixelRect, kMax> areas{};
    int count = 0;
    void add(PixelRect area) { areas[static_cast<std::size_t>(count++)] = area; }
  };
  // Paints the frame where it changed since the pixels were last right (all of it when `whole`),
  // and the note over it where it moved or the frame under it changed.
  PaintedAreas paint(std::uint32_t* pixels, int pitchPixels, PixelSize output, bool whole,
                     const OverlayLayout& note);
  // Sends the painted areas to the display (through staging_ when `target` is it).
  void send(SDL_Surface* surface, SDL_Surface* target, const PaintedAreas& painted, bool whole);
  int waitTimeoutMillis(std::int64_t untilMillis);
  void paste(bool primaryFirst);
  void takeScreenshot();
  void say(const std::string& utf8Line);
  void toggleFullscreen();

  SDL_Window* window_ = nullptr;
  bool videoStarted_ = false;
  bool fullscreen_ = false;
  SDL_Surface* staging_ = nullptr;  // the pixels for a window whose own are not 32-bit RGB
  const SDL_Surface* lastSurface_ = nullptr;
  std::array<std::uint32_t, 16> colours_{};
  FrameScaler scaler_;
  IndexedFrame frame_;       // what the window is to show
  IndexedFrame shownFrame_;  // what its pixels show
  bool pixelsValid_ = false;
  bool exposed_ = false;  // the window's pixels are right but must be sent again

  // The screen and hints last handed over: what the window shows, blinks and saves.
  const ScreenMemory* screen_ = nullptr;
  DisplayHints hints_;
  KeyboardQueue pending_;  // keys read while the program was busy, handed over at the next takeInput
  bool swallowText_ = false;

  std::uint64_t startMillis_ = 0;
  std::uint64_t lastPresentMillis_ = 0;
  ShownFrame shown_;
  ShownFrameClock clock_;

  // A line over the frame (where a screenshot went) and in the title, for a few seconds. It goes
  // where it hides nothing of the picture; where there is no such place it covers the foot for
  // under a second, then stays in the title alone.
  std::string note_;  // CP850; empty: none
  std::uint64_t noteSinceMillis_ = 0;
  std::uint64_t noteUntilMillis_ = 0;
  OverlayLayout noteShown_;  // as drawn now
  bool noteChanged_ = false;
  bool noteCovers_ = false;  // drawn at the foot over the picture
  // Where the note may go on the screen it was last placed over: the screen as it looks with its
  // blinking cells and the cursor shown, so that neither moves it.
  struct NotePlace {
    std::uint64_t generation = ~std::uint64_t{0};
    DisplayHints hints;
    PixelSize output;
    bool operator==(const NotePlace& other) const {
      return generation == other.generation && hints.editing == other.hints.editing &&
             hints.cursorRow == other.hints.cursorRow && hints.cursorColumn == other.hints.cursorColumn &&
             output == other.output;
    }
  };
  OverlayLayout placeNote(const ScreenMemory& screen, const DisplayHints& hints, PixelSize output,
                          std::uint64_t atMillis);
  NotePlace notePlacedFor_;
  OverlayLayout notePlace_;
  IndexedFrame placingFrame_;
  std::vector<int> plainRows_;

  std::optional<std::filesystem::path> screenshotDir_;

  PcSpeaker speaker_;
};

}  // namespace tesorivo
