#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hosts/display/blink_and_cursor.hpp"
#include "hosts/terminal/escape_delay.hpp"
#include "hosts/terminal/pixel_cells.hpp"
#include "hosts/terminal/pixel_mode.hpp"
#include "hosts/terminal/pixel_picture.hpp"
#include "hosts/terminal/terminal.hpp"
#include "hosts/terminal/terminal_grid.hpp"
#include "machine/device.hpp"
#include "machine/frame.hpp"

namespace tesorivo {

// The PC screen in a text terminal: raw mode in the alternate screen. Where the terminal draws
// pixels, every screen is the window's frame in images (PixelPicture); elsewhere one terminal cell a
// PC cell. Only what changed is sent. The terminal is put back as it was on every way out.
class TerminalDevice final : public Device {
 public:
  TerminalDevice() = default;
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  bool open(const TerminalOptions& options, std::string& whyNot);

  Ticks now() override;
  void takeInput(KeyboardQueue& keys, Ticks deadline) override;
  void present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) override;
  void bell() override;
  void finish(const ScreenMemory& screen) override;
  bool screenVanishesAtTheEnd() const override { return true; }

 private:
  std::int64_t millis() const;
  void react();                       // signals: stop, resize, resumed
  void readInput(int timeoutMillis);  // waits at most that long (-1: no limit) for bytes or a signal
  void decodeInput(bool nothingFollows);
  void readKeys(int timeoutMillis);  // readInput, then decode and react
  int inputTimeoutMillis() const;    // how long a half-read sequence may still wait, or -1
  bool fits(const ScreenMemory& screen) const;
  void waitUntilFits(const ScreenMemory& screen);
  void drawNotice(const ScreenMemory& screen);
  bool stale(const ScreenMemory& screen, const DisplayHints& hints) const;
  void draw(const ScreenMemory& screen, const DisplayHints& hints);
  void send(const std::string& bytes);
  void querySize();
  void takeReport(const TerminalReport& report);
  void choosePixels(const TerminalOptions& options);
  void awaitAnswers(int limitMillis);
  void startPixels();
  void noteKittyIds();
  CellGrid cellGrid() const;
  bool pixelsStale(const ScreenMemory& screen, const DisplayHints& hints, std::int64_t atMillis);
  int untilPixelsChangeMillis();  // how long until the picture changes by itself, or -1
  void presentPixels(const ScreenMemory& screen, const DisplayHints& hints, Moment moment);
  void drawPixels(const ScreenMemory& screen, const DisplayHints& hints);

  std::chrono::steady_clock::time_point start_{};
  ColourDepth depth_ = ColourDepth::Ansi16;
  int escapeDelayMillis_ = kDefaultEscapeDelayMillis;  // how long a lone Esc waits for the rest of a sequence
  int terminalRows_ = 0;
  int terminalColumns_ = 0;
  int areaWidthPixels_ = 0;  // the text area as TIOCGWINSZ gives it; 0 where it does not
  int areaHeightPixels_ = 0;

  // Pixels: the mode, what the terminal answered, its cell, the picture.
  PixelMode mode_ = PixelMode::Symbols;
  TerminalAnswers answers_;
  bool askedTextArea_ = false;  // the cell comes from CSI 14 t, asked again after a resize
  CellPixels cell_;
  bool keepLastRow_ = false;  // sixel images on the last row would scroll the screen
  bool cellNoteDue_ = false;  // an 8x16 cell was assumed: said once, when the terminal is put back
  std::unique_ptr<PixelPicture> picture_;
  int kittyIdsInLeave_ = 0;
  IndexedFrame frame_;
  ShownFrameClock clock_;
  ShownFrame drawnFrame_;

  const ScreenMemory* screen_ = nullptr;  // the screen last handed over
  DisplayHints hints_;
  std::string input_;
  std::int64_t inputArrivedMillis_ = 0;
  KeyboardQueue pending_;  // keys read but not yet handed to the program

  TermGrid shown_;
  TermGrid wanted_;
  std::unique_ptr<PixelCells> pixels_;
  std::string out_;
  bool clearNeeded_ = true;
  bool noticeShown_ = false;
  std::uint64_t drawnGeneration_ = ~std::uint64_t{0};
  ScreenSetup drawnSetup_ = ScreenSetup::Text80x25;
  DisplayHints drawnHints_{};
  std::int64_t lastDrawMillis_ = -1000;
  bool opened_ = false;
  std::optional<ExitStatus> stoppedEarly_;  // stopped while it opened
};

}  // namespace tesorivo
