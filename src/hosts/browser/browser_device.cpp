#include "hosts/browser/browser_device.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "hosts/common/host_clock.hpp"
#include "hosts/display/frame_change.hpp"
#include "hosts/display/screen_text.hpp"
#include "hosts/keys/text_keys.hpp"

namespace tesorivo {

namespace {

// While the program works it hands the page back this often, so the browser shows its progress
// (about 30 frames a second) and hears the keys (Esc ends a chart).
constexpr double kWorkHandBackMillis = 33;
// The clock is a call out to the page, and a chart polls thousands of times in a few milliseconds:
// while the program works the clock is read at every so many polls and writes, a few microseconds
// apart.
constexpr int kWorkCallsPerClockRead = 32;

// ImageData's bytes are red, green, blue, alpha: on little-endian wasm, 0xAABBGGRR.
std::uint32_t rgba(std::uint32_t rgb) {
  return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

const std::array<std::uint32_t, 16>& colours() {
  static const std::array<std::uint32_t, 16> inRgba = displayColours(rgba);
  return inRgba;
}

}  // namespace

// The page's side of the device (web/page/main.js gives Module.page).
EM_JS(void, tesorivo_page_present,
      (const std::uint32_t* pixels, int width, int height, int x, int y, int partWidth, int partHeight), {
        Module.page.present(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height,
                            x, y, partWidth, partHeight);
      });
EM_JS(void, tesorivo_page_bell, (), { Module.page.bell(); });
EM_JS(void, tesorivo_page_waiting, (int kind, const int* hints), {
  const at = hints >> 2;
  Module.page.waiting(kind, {
    anyKey : Boolean(HEAP32[at]),
    editing : Boolean(HEAP32[at + 1]),
    cursor : {row : HEAP32[at + 2], column : HEAP32[at + 3]},
    entry : {row : HEAP32[at + 4], column : HEAP32[at + 5]},
    rows : HEAP32[at + 6],
  });
});
EM_JS(void, tesorivo_page_text, (const char* utf8, int size, const std::uint8_t* colours, int rows), {
  Module.page.screenText(UTF8ToString(utf8, size), Array.from(HEAPU8.subarray(colours, colours + rows)));
});
EM_ASYNC_JS(void, tesorivo_page_wait, (double millis), { await Module.page.wait(millis); });

BrowserDevice::BrowserDevice() : startMillis_(emscripten_get_now()) {
  frame_.pixels.reserve(static_cast<std::size_t>(kPixelWidth) * kPixelHeight);
  pixels_.resize(static_cast<std::size_t>(kPixelWidth) * kPixelHeight);
}

double BrowserDevice::millis() const { return emscripten_get_now() - startMillis_; }

Ticks BrowserDevice::now() { return ticksAtMillis(static_cast<std::uint64_t>(std::max(0.0, millis()))); }

void BrowserDevice::throwIfStopped() const {
  if (stopRequested_) throw HostStop{ExitStatus::Stopped};
}

void BrowserDevice::handBack(double forMillis) {
  tesorivo_page_wait(std::max(0.0, forMillis));
  lastHandBackMillis_ = millis();
  throwIfStopped();
}

void BrowserDevice::takeInput(KeyboardQueue& keys, Ticks deadline) {
  throwIfStopped();
  if (deadline != kNoWait && deadline > now() && pending_.empty()) {
    const double atMillis = millis();
    double untilMillis =
        deadline == kNoDeadline ? atMillis + 60000.0 : static_cast<double>(millisForTicks(deadline));
    // Back in time for the next blink, when the picture has one.
    if (screen_ != nullptr && clock_.animated(hints_)) {
      const auto wholeMillis = static_cast<std::uint64_t>(atMillis);
      untilMillis = std::min(untilMillis, static_cast<double>(nextBlinkMillis(wholeMillis)));
    }
    handBack(untilMillis - atMillis);
  }
  while (!pending_.empty()) keys.push(pending_.take());
}

void BrowserDevice::present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) {
  screen_ = &screen;
  hints_ = hints;
  if (moment == Moment::Wait) {
    const double atMillis = millis();
    // The wait that follows hands the page back, so the browser shows this at once; the page hears
    // of the wait once it has the screen's text, which it tells a screen reader about at key waits.
    drawIfChanged(screen, hints, atMillis);
    sendText(screen);
    if (waitToTell_) {
      const int told[] = {hints.anyKey ? 1 : 0, hints.editing ? 1 : 0, hints.cursorRow, hints.cursorColumn,
                          hints.entryRow,       hints.entryColumn,     screen.rows()};
      tesorivo_page_waiting(static_cast<int>(waitKind_), told);
      waitToTell_ = false;
    }
    return;
  }
  // A frame drawn now would only show when the page has the thread again, so draw just before that.
  if (++workCallsSinceClock_ < kWorkCallsPerClockRead) return;
  workCallsSinceClock_ = 0;
  const double atMillis = millis();
  if (atMillis - lastHandBackMillis_ < kWorkHandBackMillis) return;
  drawIfChanged(screen, hints, atMillis);
  handBack(0);
}

void BrowserDevice::drawIfChanged(const ScreenMemory& screen, const DisplayHints& hints, double atMillis) {
  const ShownFrame wanted = clock_.wanted(screen, hints, static_cast<std::uint64_t>(std::max(0.0, atMillis)));
  if (wanted != shown_) draw(screen, wanted);
}

void BrowserDevice::paint(const ScreenMemory& screen, const ShownFrame& state) {
  renderFrame(screen, frame_, state.blinkHidden);
  paintFrame(frame_, screen, state, colours(), pixels_.data(), frame_.width);
}

void BrowserDevice::draw(const ScreenMemory& screen, const ShownFrame& state) {
  const int heightBefore = frame_.height;
  paint(screen, state);
  if (frame_.width <= 0 || frame_.height <= 0) return;
  int top = 0;
  int bottom = frame_.height;
  if (frame_.height == heightBefore) changedBand(screen, state, top, bottom);
  const PixelRect part = changedPart(top, bottom);
  tesorivo_page_present(pixels_.data(), frame_.width, frame_.height, part.x, part.y, part.width, part.height);
  shown_ = state;
}

// What differs, within the band of rows that can, from the picture the page has, which then has this
// one: all of it for the first picture or one of another size; nothing (an empty part) when no pixel
// changed.
PixelRect BrowserDevice::changedPart(int top, int bottom) {
  const PixelSize size{frame_.width, frame_.height};
  const auto count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  if (shownSize_ != size) {
    shownPixels_.assign(pixels_.begin(), pixels_.begin() + static_cast<std::ptrdiff_t>(count));
    shownSize_ = size;
    return {0, 0, size.width, size.height};
  }
  const auto band = [&](const std::vector<std::uint32_t>& pixels) {
    return PixelRows{
        reinterpret_cast<const std::uint8_t*>(pixels.data() + static_cast<std::size_t>(top) * size.width),
        {size.width, bottom - top},
        4};
  };
  PixelRect part = changedAreas(band(shownPixels_), band(pixels_)).bounds();
  part.y += top;
  const auto from = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(top) * size.width);
  const auto to = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(bottom) * size.width);
  std::copy(pixels_.begin() + from, pixels_.begin() + to, shownPixels_.begin() + from);
  return part;
}

// The rows of pixels that can differ from the frame last handed over, so that no one looks further:
// all of them when the screen itself changed, else the rows a blink or the cursor touched.
void BrowserDevice::changedBand(const ScreenMemory& screen, const ShownFrame& state, int& top,
                                int& bottom) const {
  if (state.generation != shown_.generation) return;
  const int cellHeight = frame_.height / screen.rows();
  top = frame_.height;
  bottom = 0;
  const auto add = [&](int row) {
    top = std::min(top, (row - 1) * cellHeight);
    bottom = std::max(bottom, row * cellHeight);
  };
  if (state.blinkHidden != shown_.blinkHidden) {
    for (int row = 1; row <= screen.rows(); ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        if (screen.cell(row, column).colour >= 16) {
          add(row);
          break;
        }
      }
    }
  }
  if (shown_.cursorOn) add(shown_.cursorRow);
  if (state.cursorOn) add(state.cursorRow);
  if (top >= bottom) top = bottom = 0;
}

// The page tells its tests that every key it was given has been taken, and a tap what it stands for.
void BrowserDevice::waitBegins(WaitKind kind, const ScreenMemory&, KeyboardQueue&) {
  waitKind_ = kind;
  waitToTell_ = true;
  keyWaitBegun_ = keyWaitBegun_ || kind != WaitKind::Pause;
}

// The text changes far less often than the picture: the page hears of it only when it has.
void BrowserDevice::sendText(const ScreenMemory& screen) {
  if (screen.generation() == textGeneration_) return;
  textGeneration_ = screen.generation();
  std::string text = screenText(screen);
  std::vector<std::uint8_t> colours = screenTextColours(screen);
  if (text == text_ && colours == textColours_) return;
  text_ = std::move(text);
  textColours_ = std::move(colours);
  tesorivo_page_text(text_.data(), static_cast<int>(text_.size()), textColours_.data(),
                     static_cast<int>(textColours_.size()));
}

void BrowserDevice::bell() { tesorivo_page_bell(); }

// The last frame of a run shows the blinking cells and no cursor, as nothing will blink it again.
void BrowserDevice::finish(const ScreenMemory& screen) {
  draw(screen, ShownFrame{});
  sendText(screen);
}

const std::uint32_t* BrowserDevice::picture(int& width, int& height) {
  if (screen_ == nullptr) return nullptr;
  // The shown frame's buffers serve: every draw paints them whole again.
  paint(*screen_, ShownFrame{});
  width = frame_.width;
  height = frame_.height;
  return pixels_.data();
}

BrowserKeyPress::Action BrowserDevice::keyDown(const BrowserKeyEvent& event) {
  BrowserKeyPress press = mapBrowserKeyDown(event);
  if (press.action == BrowserKeyPress::PushKey && !press.key.empty()) pending_.push(std::move(press.key));
  return press.action;
}

void BrowserDevice::text(std::string_view utf8) { pushTextInput(utf8, pending_); }

void BrowserDevice::requestStop() { stopRequested_ = true; }

}  // namespace tesorivo
