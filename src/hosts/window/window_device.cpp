/*
 * Shows a ScreenMemory in an SDL window and turns SDL's events into keys. open must succeed before
 * takeInput and present are used. Events mostly set flags or fill pending_; drawing follows in
 * present, once stale finds that the pixels no longer match and the frame gap has passed. draw
 * renders into frame_, paints what differs from shownFrame_, sends those areas and swaps the two
 * frames. Both takeInput and present can drain events, so the HostStop thrown for a closed window
 * or a signal can leave either of them.
 */
#include "hosts/window/window_device.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "hosts/common/host_clock.hpp"
#include "hosts/common/stop_signals.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/window/screenshots.hpp"
#include "hosts/window/sdl_keys.hpp"
#include "hosts/window/window_icon.hpp"
#include "hosts/window/window_size.hpp"
#include "hosts/window/x11_errors.hpp"

namespace tesorivo {

namespace {

constexpr const char* kTitle = "Tesorivo";
constexpr std::uint64_t kWaitPresentGapMillis = 16;      // at most about 60 frames a second
constexpr std::uint64_t kProgressPresentGapMillis = 30;  // at least about 30 while the program works
constexpr std::uint64_t kNoteMillis = 5000;
constexpr std::uint64_t kCoverMillis = 800;  // a note with no free place covers the picture this long
constexpr int kSignalWakeMillis = 500;       // a signal cannot wake the event wait, so it looks this often

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Edges are half-open: a box at x 0 of width 10 and one at x 10 touch but share no pixel. A width
// of 0 marks an absent box, such as a note that has no place.
bool overlaps(const PixelRect& a, const PixelRect& b) {
  return a.width > 0 && b.width > 0 && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

// Pixels laid out as 0x??RRGGBB in 32 bits, which the scaler writes directly.
bool takesOurPixels(const SDL_Surface* surface) {
  const Uint32 format = surface->format->format;
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

// Also runs after an open that failed halfway, so each step checks how far it got. The window's
// own surface belongs to SDL and goes with the window; only staging_ is freed here.
WindowDevice::~WindowDevice() {
  speaker_.close();
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_Quit();
}

// Tries X11 first, then Wayland, and gathers one reason for each that fails, so whyNot is filled
// whenever this returns false. videoStarted_ is set on success alone, and the destructor relies on
// it to call SDL_Quit.
bool WindowDevice::startVideo(std::string& whyNot) {
  ignoreEventsSentToGoneWindows();
  // A driver asked for by name is taken as it is, with whatever it prints.
  if (!environment("SDL_VIDEODRIVER").empty()) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      whyNot = fill(tr("no window display: {1}"), {SDL_GetError()});
      return false;
    }
    videoStarted_ = true;
    return true;
  }
  // Otherwise only the desktop's own drivers, and only where the session names a display: SDL would
  // try the others too, and some of their libraries complain on standard error.
  std::string reasons;
  auto failed = [&](const std::string& reason) { reasons += (reasons.empty() ? "" : "; ") + reason; };
  const std::string x11 = environment("DISPLAY");
  if (!x11.empty()) {
    // The hint holds SDL to this one driver; the Wayland attempt below replaces it.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      videoStarted_ = true;
      return true;
    }
    failed(fill(tr("cannot open the display \"{1}\""), {x11}));
  }
  const std::string wayland = environment("WAYLAND_DISPLAY");
  if (!wayland.empty()) {
    // A relative name such as wayland-0 is looked up inside XDG_RUNTIME_DIR, so without that
    // folder the attempt cannot work; an absolute path needs no folder.
    if (wayland.front() != '/' && environment("XDG_RUNTIME_DIR").empty()) {
      failed(fill(tr("cannot reach the Wayland display \"{1}\": XDG_RUNTIME_DIR is not set"), {wayland}));
    } else {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        videoStarted_ = true;
        return true;
      }
      failed(fill(tr("cannot open the Wayland display \"{1}\""), {wayland}));
    }
  }
  if (reasons.empty()) failed(tr("neither DISPLAY nor WAYLAND_DISPLAY is set"));
  whyNot = reasons;
  return false;
}

// The order matters: the hints on signals come before SDL starts, and the one on acceleration
// before the window's surface is first asked for, since SDL reads them at those moments. After a
// false the device is only good for destroying, which undoes whatever had been opened.
bool WindowDevice::open(const WindowOptions& options, std::string& whyNot) {
  // The host answers signals itself (see kSignalWakeMillis); SDL's handlers would only queue a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!startVideo(whyNot)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string driverName = driver != nullptr ? driver : "";
  // An offscreen or console driver is no desktop; one asked for by name is taken as it is.
  if (environment("SDL_VIDEODRIVER").empty() && driverName != "x11" && driverName != "wayland") {
    whyNot = fill(tr("no x11 or wayland display (SDL offers \"{1}\")"), {driverName});
    return false;
  }

  // X11's own shared-memory images: sending a few changed cells costs next to nothing, where SDL's
  // default (a texture through OpenGL) redraws the whole window, dearly on a software renderer.
  if (driverName == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  SDL_Rect usable{0, 0, 0, 0};
  // The area without panels is preferred, then the full display. If neither is known the size
  // stays 0x0, which chooseWindowSize takes as unknown and answers with the requested scale or 1x.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) usable = {};
  const WindowChoice choice = chooseWindowSize(options.scale, {usable.w, usable.h});
  if (!choice.note.empty()) complain(choice.note);

  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, choice.size.width,
                             choice.size.height, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    whyNot = fill(tr("cannot open a window: {1}"), {SDL_GetError()});
    return false;
  }
  // Without it, task bars show a generic icon; nothing else depends on it.
  setWindowIcon(window_);
  // Asked for now, though draw fetches it again, so that a window without drawable pixels fails
  // here with a reason instead of staying blank later.
  if (SDL_GetWindowSurface(window_) == nullptr) {
    whyNot = fill(tr("cannot draw in the window: {1}"), {SDL_GetError()});
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kPixelWidth / 2, kPixelHeight / 2);
  // Characters arrive only as SDL_TEXTINPUT events, so typing depends on this call.
  SDL_StartTextInput();

  colours_ = windowColours();
  frame_.pixels.reserve(static_cast<std::size_t>(kPixelWidth) * kPixelHeight);
  shownFrame_.pixels.reserve(static_cast<std::size_t>(kPixelWidth) * kPixelHeight);
  screenshotDir_ = options.screenshotDir;
  // millis() counts from here, which lets a lastPresentMillis_ of 0 stand for "nothing drawn yet".
  startMillis_ = SDL_GetTicks64();
  return true;
}

Ticks WindowDevice::now() { return ticksAtMillis(millis()); }

// Each of these four conditions is settled at the end of draw. A draw that gives up early leaves
// them as they were, so the window stays stale and is tried again.
bool WindowDevice::stale(const ScreenMemory& screen, const DisplayHints& hints, std::uint64_t atMillis) {
  return !pixelsValid_ || exposed_ || noteChanged_ || clock_.wanted(screen, hints, atMillis) != shown_;
}

void WindowDevice::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw HostStop{ExitStatus::Stopped};
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event.key);
      break;
    case SDL_KEYUP:
      // A swallowed press may make no text at all. Releasing the key drops the flag then, so that
      // it does not eat the next character typed.
      swallowText_ = false;
      break;
    case SDL_TEXTINPUT:
      if (swallowText_) {
        swallowText_ = false;
        break;
      }
      pushTextInput(event.text.text, pending_);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // The middle button pastes the primary selection, as X11 programs do, and the clipboard only
      // when that is empty.
      if (event.button.button == SDL_BUTTON_MIDDLE) paste(true);
      break;
    default:
      break;
  }
}

void WindowDevice::handleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      throw HostStop{ExitStatus::Stopped};
    case SDL_WINDOWEVENT_EXPOSED:
      // The pixels are still right, so send passes the whole surface on again without a full
      // repaint.
      exposed_ = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      // SDL may have replaced the surface or lost what it held, so the next draw paints
      // everything.
      pixelsValid_ = false;
      break;
    default:
      break;  // focus, the pointer coming and going: nothing to show
  }
}

void WindowDevice::handleKeyDown(const SDL_KeyboardEvent& event) {
  swallowText_ = false;
  const SdlKeyPress press = mapSdlKeyDown(event.keysym.sym, event.keysym.mod);
  switch (press.action) {
    case SdlKeyPress::PushKey:
      pending_.push(press.key);
      swallowText_ = press.swallowText;
      break;
    case SdlKeyPress::ToggleFullscreen:
      // A held key repeats its key-down event; without this check the window would flip back and
      // forth until the key is released.
      if (event.repeat == 0) toggleFullscreen();
      break;
    case SdlKeyPress::SaveScreenshot:
      if (event.repeat == 0) takeScreenshot();
      break;
    case SdlKeyPress::PasteClipboard:
      if (event.repeat == 0) paste(false);
      break;
    case SdlKeyPress::Nothing:
      break;
  }
}

// Looks in one source and turns to the other when the first gives nothing. take copies SDL's
// string before freeing it, since the caller owns what SDL returns; a null becomes an empty text.
void WindowDevice::paste(bool primaryFirst) {
  auto take = [](char* text) {
    std::string bytes = text != nullptr ? text : "";
    SDL_free(text);
    return bytes;
  };
  auto clipboard = [&] { return SDL_HasClipboardText() ? take(SDL_GetClipboardText()) : std::string(); };
  auto primary = [&] { return take(SDL_GetPrimarySelectionText()); };
  std::string text = primaryFirst ? primary() : clipboard();
  if (text.empty()) text = primaryFirst ? clipboard() : primary();
  pushPastedText(text, pending_);
}

// Handles every waiting event without blocking, then does the work that hangs on time: stop
// signals, the speaker and the note. The title goes back to plain when the note ends.
void WindowDevice::drain() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event);
  if (stop_signals::requested()) throw HostStop{ExitStatus::Stopped};
  speaker_.restWhenDone();
  if (!note_.empty() && millis() >= noteUntilMillis_) {
    note_.clear();
    noteChanged_ = true;
    SDL_SetWindowTitle(window_, kTitle);
  }
  // Asks for a redraw once the covering time is over; placeNote then finds the time past and gives
  // the picture back. The flag may be set again on each pass until that draw clears noteCovers_.
  if (noteCovers_ && millis() >= noteSinceMillis_ + kCoverMillis) noteChanged_ = true;
}

// The shortest of several waits, starting from the signal check. With a deadline 120 ms away and a
// blink due in 80 ms the answer is 80; anything already past counts as 0. A negative untilMillis
// means no deadline.
int WindowDevice::waitTimeoutMillis(std::int64_t untilMillis) {
  const std::uint64_t atMillis = millis();
  std::int64_t timeoutMillis = kSignalWakeMillis;
  auto consider = [&](std::int64_t inMillis) {
    timeoutMillis = std::min(timeoutMillis, std::max<std::int64_t>(0, inMillis));
  };
  if (untilMillis >= 0) consider(untilMillis - static_cast<std::int64_t>(atMillis));
  auto untilThen = [&](std::uint64_t then) {
    // Taking the smaller value first keeps the unsigned subtraction from wrapping: for a time of
    // 1000 at 1200 it gives 0, not a huge number.
    return static_cast<std::int64_t>(then - std::min(then, atMillis));
  };
  if (!note_.empty()) consider(untilThen(noteUntilMillis_));
  if (noteCovers_) consider(untilThen(noteSinceMillis_ + kCoverMillis));
  if (screen_ == nullptr) return static_cast<int>(timeoutMillis);
  clock_.wanted(*screen_, hints_, atMillis);
  if (clock_.animated(hints_)) consider(static_cast<std::int64_t>(nextBlinkMillis(atMillis) - atMillis));
  if (stale(*screen_, hints_, atMillis)) {
    // Something waits to be drawn, so wake when presentIfDue will accept it: last drawn at 1000
    // and now 1005 leaves 11 ms.
    consider(static_cast<std::int64_t>(lastPresentMillis_ + kWaitPresentGapMillis) -
             static_cast<std::int64_t>(atMillis));
  }
  return static_cast<int>(timeoutMillis);
}

// Waits at most once, and not at all when keys are already pending. It can return without a key
// well before the deadline, after a blink, a signal check or an event that is no key, so the
// caller has to be ready to ask again.
void WindowDevice::takeInput(KeyboardQueue& keys, Ticks deadline) {
  if (deadline != kNoWait && deadline > now() && pending_.empty()) {
    const std::int64_t untilMillis =
        deadline == kNoDeadline ? std::int64_t{-1} : static_cast<std::int64_t>(millisForTicks(deadline));
    SDL_Event event;
    // The wait takes the event off SDL's queue, so it must be handled here; drain would not see
    // it.
    if (SDL_WaitEventTimeout(&event, waitTimeoutMillis(untilMillis)) != 0) handle(event);
  }
  drain();
  while (!pending_.empty()) keys.push(pending_.take());
}

void WindowDevice::present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) {
  // Only the address is kept, for screenshots and wait times, so the screen must outlive its use
  // here. It is set before drain, where a screenshot key may already need it.
  screen_ = &screen;
  hints_ = hints;
  if (moment != Moment::Work) {
    presentIfDue(screen, hints);
    return;
  }
  const std::uint64_t atMillis = millis();
  // Calls during work can come very often, so the time is checked before anything dearer. Past the
  // gap, drain keeps the window responsive and stores typed keys in pending_ for the next
  // takeInput.
  if (atMillis - lastPresentMillis_ < kProgressPresentGapMillis) return;
  drain();
  if (stale(screen, hints, atMillis)) {
    draw(screen, hints);
  } else {
    // Nothing new: look again after another gap, not at every call.
    lastPresentMillis_ = atMillis;
  }
}

// Goes straight to draw, past the frame gap and the stale check, so the last screen is shown even
// right after another frame.
void WindowDevice::finish(const ScreenMemory& screen) {
  if (window_ == nullptr) return;
  draw(screen, DisplayHints{});
}

void WindowDevice::presentIfDue(const ScreenMemory& screen, const DisplayHints& hints) {
  const std::uint64_t atMillis = millis();
  if (!stale(screen, hints, atMillis)) return;
  // The test for 0 lets the very first frame through even within 16 ms of opening; draw records at
  // least 1 so that this exception ends there.
  if (atMillis - lastPresentMillis_ < kWaitPresentGapMillis && lastPresentMillis_ != 0) return;
  draw(screen, hints);
}

void WindowDevice::draw(const ScreenMemory& screen, const DisplayHints& hints) {
  const std::uint64_t atMillis = millis();
  // Counted even when it fails below, so a failing window is retried at the frame rate, not in a spin.
  lastPresentMillis_ = std::max<std::uint64_t>(atMillis, 1);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
  const PixelSize output{surface->w, surface->h};

  const ShownFrame state = clock_.wanted(screen, hints, atMillis);
  renderFrame(screen, frame_, state.blinkHidden);
  markCursor(frame_, screen, state);
  const bool layoutChanged = scaler_.configure({frame_.width, frame_.height}, screen.isGraphics(), output);
  // Painting only the changes needs a surface that still holds shownFrame_ at the same layout.
  // When any of that is in doubt, everything is painted.
  const bool whole = !pixelsValid_ || layoutChanged || surface != lastSurface_;

  SDL_Surface* target = ourPixels(surface, output);
  if (target == nullptr || (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)) return;
  noteCovers_ = false;
  const OverlayLayout note = note_.empty() ? OverlayLayout{} : placeNote(screen, hints, output, atMillis);
  // SDL gives the pitch in bytes and the scaler counts pixels of 4 bytes: a pitch of 2560 is 640
  // pixels.
  const PaintedAreas painted =
      paint(static_cast<std::uint32_t*>(target->pixels), target->pitch / 4, output, whole, note);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  send(surface, target, painted, whole);

  // What was just painted becomes the base for the next comparison, and the older buffer is reused
  // for the next frame.
  std::swap(frame_, shownFrame_);
  noteShown_ = note;
  noteChanged_ = false;
  // Cleared only after send, which reads it to decide whether the whole window goes out.
  exposed_ = false;
  pixelsValid_ = true;
  lastSurface_ = surface;
  shown_ = state;
}

SDL_Surface* WindowDevice::ourPixels(SDL_Surface* surface, PixelSize output) {
  // The window's own, or a surface of ours copied into them.
  if (takesOurPixels(surface)) return surface;
  // Kept between draws, because a partial paint relies on the rest of its pixels. A new size gets
  // a new surface; if that cannot be made, nullptr makes draw give up and a later one try again.
  if (staging_ == nullptr || staging_->w != output.width || staging_->h != output.height) {
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, output.width, output.height, 32, SDL_PIXELFORMAT_ARGB8888);
  }
  return staging_;
}

WindowDevice::PaintedAreas WindowDevice::paint(std::uint32_t* pixels, int pitchPixels, PixelSize output,
                                               bool whole, const OverlayLayout& note) {
  // PaintedAreas::add checks no bounds. The list suffices because at most kMaxChangedAreas
  // changes, the old note's box and the new one's are added.
  PaintedAreas painted;
  auto paintArea = [&](PixelRect area) {
    if (area.width <= 0 || area.height <= 0) return;
    scaler_.paint(frame_, colours_, pixels, pitchPixels, area);
    painted.add(area);
  };
  const bool noteMoved = note.box != noteShown_.box || note.text != noteShown_.text;
  if (whole) {
    paintArea({0, 0, output.width, output.height});
  } else {
    const ChangedAreas changed = changedAreas(shownFrame_, frame_);
    for (int i = 0; i < changed.count; ++i)
      paintArea(scaler_.outputOf(changed.areas[static_cast<std::size_t>(i)]));
    if (noteMoved) paintArea(noteShown_.box);  // the frame back where the old line was
  }
  // The note is drawn last so that it lies on top, and again whenever a painted area has touched
  // its box; otherwise its pixels are still there.
  bool noteCovered = whole || noteMoved;
  for (int i = 0; i < painted.count && !noteCovered; ++i)
    noteCovered = overlaps(painted.areas[static_cast<std::size_t>(i)], note.box);
  if (note.box.width > 0 && noteCovered) {
    drawOverlay(note, pixels, pitchPixels);
    painted.add(note.box);
  }
  return painted;
}

void WindowDevice::send(SDL_Surface* surface, SDL_Surface* target, const PaintedAreas& painted, bool whole) {
  std::array<SDL_Rect, PaintedAreas::kMax> rects{};
  for (int i = 0; i < painted.count; ++i) {
    const PixelRect& p = painted.areas[static_cast<std::size_t>(i)];
    SDL_Rect& rect = rects[static_cast<std::size_t>(i)];
    rect = SDL_Rect{p.x, p.y, p.width, p.height};
    if (target != surface) SDL_BlitSurface(target, &rect, surface, &rect);
  }
  // An exposed window may have no painted area at all and still needs all its pixels sent.
  if (whole || exposed_) {
    SDL_UpdateWindowSurface(window_);
  } else if (painted.count > 0) {
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), painted.count);
  }
}

OverlayLayout WindowDevice::placeNote(const ScreenMemory& screen, const DisplayHints& hints, PixelSize output,
                                      std::uint64_t atMillis) {
  const NotePlace place{screen.generation(), hints, output};
  // Finding a place renders a whole frame, so the result is kept until the screen's generation,
  // the editing hints or the window's size change. A blink alone does not start the search again.
  if (!(place == notePlacedFor_)) {
    renderFrame(screen, placingFrame_, false);
    ShownFrame steady;
    steady.cursorOn = hints.editing;
    // Hints may name a cell off the screen: row 0 becomes 1, and one past the end becomes the last
    // row.
    steady.cursorRow = std::clamp(hints.cursorRow, 1, screen.rows());
    steady.cursorColumn = std::clamp(hints.cursorColumn, 1, kColumns);
    markCursor(placingFrame_, screen, steady);
    const PixelRect columns = overlayColumns(note_, output);
    scaler_.plainRows(placingFrame_, columns.x, columns.width, plainRows_);
    notePlace_ = placeOverlay(note_, output, plainRows_);
    notePlacedFor_ = place;
  }
  // An empty box means no free place. A note said at 2000 then covers the picture until 2800 and
  // remains in the title until 7000.
  noteCovers_ = notePlace_.box.width <= 0 && atMillis < noteSinceMillis_ + kCoverMillis;
  if (noteCovers_) return layoutOverlay(note_, output);
  return notePlace_;
}

void WindowDevice::toggleFullscreen() {
  const Uint32 flags = fullscreen_ ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Flipped only when SDL agrees, so that the flag keeps matching the window and the next press
  // goes the right way.
  if (SDL_SetWindowFullscreen(window_, flags) == 0) fullscreen_ = !fullscreen_;
  pixelsValid_ = false;
}

void WindowDevice::say(const std::string& utf8Line) {
  note_ = overlayTextOf(utf8Line);
  noteSinceMillis_ = millis();
  noteUntilMillis_ = std::max<std::uint64_t>(noteSinceMillis_ + kNoteMillis, 1);
  noteChanged_ = true;
  // The kept place was found for another text, and the screen may be unchanged since, so it must
  // be forgotten for placeNote to search again.
  notePlacedFor_ = NotePlace{};
  SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + utf8Line).c_str());
}

// Renders afresh from the screen last presented, not from the window's pixels, so the picture has
// neither the note nor the window's scaling. Before the first present there is nothing to save.
void WindowDevice::takeScreenshot() {
  if (screen_ == nullptr) return;
  if (!screenshotDir_) {
    // Looked up at the first screenshot only and then kept; with no folder found, the current one
    // serves.
    screenshotDir_ = defaultScreenshotFolder(std::getenv("HOME"), askXdgPicturesFolder()).value_or(".");
  }
  IndexedFrame shot;
  renderFrame(*screen_, shot);
  const SavedScreenshot saved = saveScreenshot(shot, *screenshotDir_, std::time(nullptr));
  if (saved.saved) {
    complain(fill(tr("saved the screen as {1}"), {saved.path.string()}));
    say(fill(tr("screen saved: {1}"), {saved.path.string()}));
  } else {
    complain(fill(tr("cannot save the screen in {1}: {2}"), {saved.path.string(), saved.error}));
    say(fill(tr("screen not saved in {1}: {2}"), {saved.path.string(), saved.error}));
  }
}

void WindowDevice::bell() { speaker_.beep(); }

std::unique_ptr<Device> makeWindowDevice(const WindowOptions& options, std::string& whyNot) {
  auto backend = std::make_unique<WindowDevice>();
  // Returning here destroys the half-opened device, whose destructor releases what it had taken.
  if (!backend->open(options, whyNot)) return nullptr;
  return backend;
}

}  // namespace tesorivo
