#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/devices.hpp"
#include "hosts/shown_frame.hpp"
#include "machine/device.hpp"
#include "machine/frame.hpp"

namespace tesorivo {

// Where the frame goes in an output of outWidth x outHeight pixels. The pixel screen is scaled by a
// whole factor and letterboxed; the text set-ups fill the largest 4:3 area, drawn through an
// intermediate of whole multiples of the frame (sharp) that is then scaled smoothly.
struct FramePlacement {
  SDL_Rect target{};  // final rectangle in output pixels
  int preScaleX = 1;  // whole factors of the intermediate texture (text set-ups)
  int preScaleY = 1;
  bool smooth = false;  // final scale linear (text set-ups, or a window below 1x)
  bool viaIntermediate = false;
};
FramePlacement placeFrame(int frameWidth, int frameHeight, bool pixelScreen, int outWidth, int outHeight,
                          int maxTextureSize);

// The PC screen in a window of the desktop, keys from SDL's text input and key presses.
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

 private:
  std::uint64_t millis() const { return SDL_GetTicks64() - startMillis_; }
  bool stale(const ScreenMemory& screen, const DisplayHints& hints, std::uint64_t at);
  void handle(const SDL_Event& event);
  void drain();
  void presentIfDue(const ScreenMemory& screen, const DisplayHints& hints, std::uint64_t minimumGap);
  void draw(const ScreenMemory& screen, const DisplayHints& hints);
  bool updateFrameTexture(const ScreenMemory& screen, const ShownFrame& state);
  int waitTimeout(std::int64_t untilMillis);
  void saveScreenshot();
  void toggleFullscreen();
  void dropTextures();
  void openAudio();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frameTexture_ = nullptr;
  SDL_Texture* stretchTexture_ = nullptr;
  int frameTextureWidth_ = 0, frameTextureHeight_ = 0;
  int stretchWidth_ = 0, stretchHeight_ = 0;
  int maxTextureSize_ = 4096;
  bool targetsSupported_ = false;
  bool videoStarted_ = false;
  bool fullscreen_ = false;

  IndexedFrame frame_;
  // The screen and hints last handed over: what the window shows, blinks and saves.
  const ScreenMemory* screen_ = nullptr;
  DisplayHints hints_;
  KeyboardQueue pending_;  // keys read while the program was busy, handed over at the next takeInput
  bool swallowText_ = false;

  std::uint64_t startMillis_ = 0;
  std::uint64_t lastPresentMillis_ = 0;
  bool windowDirty_ = true;
  ShownFrame shown_;
  ShownFrameClock clock_;
  std::uint64_t titleResetMillis_ = 0;  // 0: the title is the plain one

  bool audioTried_ = false;
  SDL_AudioDeviceID audio_ = 0;
  bool audioRunning_ = false;
  std::uint64_t beepEndMillis_ = 0;
  std::vector<std::int16_t> beep_;
};

}  // namespace tesorivo
