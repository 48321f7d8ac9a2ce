#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/browser/browser_keys.hpp"
#include "hosts/display/blink_and_cursor.hpp"
#include "hosts/display/frame_fit.hpp"
#include "machine/device.hpp"
#include "machine/frame.hpp"

namespace tesorivo {

// The PC screen on a web page: frames into the page's canvas at 1x, keys from its keyboard events.
// The program runs on the page's own thread, so every wait hands the thread back to the browser
// (through Asyncify) and comes back when a key arrives, the deadline passes or the picture blinks.
class BrowserDevice final : public Device {
 public:
  BrowserDevice();

  Ticks now() override;
  void takeInput(KeyboardQueue& keys, Ticks deadline) override;
  void present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) override;
  void waitBegins(WaitKind kind, const ScreenMemory& screen, KeyboardQueue& keys) override;
  void bell() override;
  void finish(const ScreenMemory& screen) override;

  // From the page's event handlers, while the program is handed back to the browser. Anything but
  // Pass: the page keeps the browser from acting on the key.
  BrowserKeyPress::Action keyDown(const BrowserKeyEvent& event);
  void text(std::string_view utf8);
  void requestStop();
  // The screen as the window saves it (no cursor, blinking cells shown), RGBA at 1x: its pixels,
  // or nullptr before the first frame.
  const std::uint32_t* picture(int& width, int& height);
  // Whether the program has waited for a key yet: by then it has read its book.
  bool keyWaitBegun() const { return keyWaitBegun_; }

 private:
  double millis() const;
  void drawIfChanged(const ScreenMemory& screen, const DisplayHints& hints, double atMillis);
  void paint(const ScreenMemory& screen, const ShownFrame& state);
  void draw(const ScreenMemory& screen, const ShownFrame& state);
  void changedBand(const ScreenMemory& screen, const ShownFrame& state, int& top, int& bottom) const;
  PixelRect changedPart(int top, int bottom);
  void handBack(double forMillis);
  void throwIfStopped() const;
  void sendText(const ScreenMemory& screen);

  double startMillis_ = 0;
  double lastHandBackMillis_ = 0;
  int workCallsSinceClock_ = 0;
  KeyboardQueue pending_;
  bool stopRequested_ = false;
  // The screen and hints last handed over, for the blink while the program waits.
  const ScreenMemory* screen_ = nullptr;
  DisplayHints hints_;
  ShownFrameClock clock_;
  ShownFrame shown_;
  // The wait the page is yet to hear of, and the screen whose text it last had.
  WaitKind waitKind_ = WaitKind::Key;
  bool waitToTell_ = false;
  bool keyWaitBegun_ = false;
  std::uint64_t textGeneration_ = ~std::uint64_t{0};
  std::string text_;
  std::vector<std::uint8_t> textColours_;
  IndexedFrame frame_;
  std::vector<std::uint32_t> pixels_;
  // The picture the page's canvas holds, to tell it what changed.
  std::vector<std::uint32_t> shownPixels_;
  PixelSize shownSize_;
};

}  // namespace tesorivo
