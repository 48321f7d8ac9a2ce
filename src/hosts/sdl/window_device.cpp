/*
 * Shows the program's screen memory in an SDL desktop window, turns SDL events into queued keys
 * and sounds the beep. Drawing starts from present, which notes the screen and hints and draws
 * only when the picture or the window has changed and enough time has passed. Events pass through
 * handle into pending_, filled both while takeInput waits and while present reports work, and
 * takeInput hands those keys over in order. A quit, a closed window or a stop signal leaves as a
 * thrown HostStop. open must succeed before the rest is used, and its clock start is the zero of
 * the times kept here.
 */
#include "hosts/sdl/window_device.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "hosts/host_clock.hpp"
#include "hosts/png.hpp"
#include "hosts/sdl/sdl_keys.hpp"
#include "hosts/stop_signals.hpp"

namespace tesorivo {

namespace {

constexpr const char* kTitle = "Tesorivo";
constexpr std::uint64_t kWaitPresentGap = 16;      // at most about 60 frames a second
constexpr std::uint64_t kProgressPresentGap = 30;  // at least about 30 while the program works
// How long the title reports a screenshot before drain puts the plain one back.
constexpr std::uint64_t kTitleMillis = 4000;
constexpr int kSignalWakeMillis = 500;  // a signal cannot wake the event wait, so it looks this often

// The textures are ARGB8888, so the top byte is set to make each colour fully opaque.
std::uint32_t opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

}  // namespace

// Works in whole output pixels. A 640x480 pixel screen in 1920x1080 gets factor min(3, 2) = 2, so
// 1280x960 at (320, 60). A 720x400 text screen there gets 1440x1080 at (240, 0), with pre-scales 2
// and 3.
FramePlacement placeFrame(int frameWidth, int frameHeight, bool pixelScreen, int outWidth, int outHeight,
                          int maxTextureSize) {
  FramePlacement placement;
  // An empty size gives an empty target, and keeps the divisions below from dividing by zero.
  if (frameWidth <= 0 || frameHeight <= 0 || outWidth <= 0 || outHeight <= 0) return placement;
  int width;
  int height;
  if (pixelScreen) {
    const int factor = std::min(outWidth / frameWidth, outHeight / frameHeight);
    if (factor >= 1) {
      width = frameWidth * factor;
      height = frameHeight * factor;
    } else if (outWidth * frameHeight <= outHeight * frameWidth) {
      // Below 1x no whole factor fits, so the frame shrinks in proportion to the tighter side.
      // 640x480 in 500x300 takes the other branch and becomes 400x300.
      width = outWidth;
      height = outWidth * frameHeight / frameWidth;
      placement.smooth = true;
    } else {
      height = outHeight;
      width = outHeight * frameWidth / frameHeight;
      placement.smooth = true;
    }
  } else {
    // The PC monitor showed every text mode on the same 4:3 tube.
    if (outWidth * 3 <= outHeight * 4) {
      width = outWidth;
      height = outWidth * 3 / 4;
    } else {
      height = outHeight;
      width = outHeight * 4 / 3;
    }
    placement.smooth = true;
    // The intermediate must not exceed the renderer's texture limit. The floor of 1 keeps the
    // clamp's upper bound from falling below its lower one for a very large frame.
    const int limitX = std::max(1, maxTextureSize / frameWidth);
    const int limitY = std::max(1, maxTextureSize / frameHeight);
    // Rounded up, so that unless the limit cuts it the intermediate is at least as large as the
    // target and the last scale only shrinks: 1080 lines from 400 give (1080 + 399) / 400 = 3.
    placement.preScaleX = std::clamp((width + frameWidth - 1) / frameWidth, 1, limitX);
    placement.preScaleY = std::clamp((height + frameHeight - 1) / frameHeight, 1, limitY);
    placement.viaIntermediate = placement.preScaleX > 1 || placement.preScaleY > 1;
  }
  placement.target = SDL_Rect{(outWidth - width) / 2, (outHeight - height) / 2, width, height};
  return placement;
}

// Goes in reverse order of creation: textures belong to the renderer, the renderer to the window,
// and SDL_Quit comes last. Each handle is tested, so this also cleans up after an open that
// stopped halfway.
WindowDevice::~WindowDevice() {
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  dropTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_Quit();
}

// On failure whyNot holds the reason and whatever was already created stays in the members for the
// destructor to release.
bool WindowDevice::open(const WindowOptions& options, std::string& whyNot) {
  // The host answers signals itself (see kSignalWakeMillis); SDL's handlers would only queue a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    whyNot = std::string("no window display: ") + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL gives null when no driver is current, and a std::string cannot be built from null.
  const std::string driverName = driver != nullptr ? driver : "";
  // An offscreen or console driver is no desktop; one asked for by name is taken as it is.
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && driverName != "x11" && driverName != "wayland") {
    whyNot = "no x11 or wayland display (SDL offers \"" + driverName + "\")";
    return false;
  }

  int scale = options.scale;
  if (scale <= 0) {
    // These values remain if neither bounds call succeeds.
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    // Leaves a tenth of the usable area free. With a 640x480 screen, 1920x1040 usable gives
    // min(1728 / 640, 936 / 480) = min(2, 1) = 1.
    scale = std::max(1, std::min(usable.w * 9 / 10 / kPixelWidth, usable.h * 9 / 10 / kPixelHeight));
  }
  scale = std::clamp(scale, 1, 16);

  // With high DPI allowed, the size asked for here may differ from the output's pixels, which is
  // why draw asks the renderer for its output size each time.
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPixelWidth * scale,
                             kPixelHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    whyNot = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    whyNot = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    // Without target textures draw skips the intermediate and scales the frame texture directly.
    targetsSupported_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    const int limit = std::min(info.max_texture_width, info.max_texture_height);
    // A limit of 0 means the renderer does not state one, so the default is kept.
    if (limit > 0) maxTextureSize_ = limit;
  }
  // At half size a whole scale no longer fits, and placeFrame uses its smooth, shrinking branch.
  SDL_SetWindowMinimumSize(window_, kPixelWidth / 2, kPixelHeight / 2);
  SDL_StartTextInput();

  frame_.pixels.reserve(static_cast<std::size_t>(kPixelWidth) * kPixelHeight);
  startMillis_ = SDL_GetTicks64();
  return true;
}

Ticks WindowDevice::now() { return ticksAtMillis(millis()); }

// True when the window needs repainting, either because its surface was disturbed or because the
// frame due at this time differs from the one last drawn.
bool WindowDevice::stale(const ScreenMemory& screen, const DisplayHints& hints, std::uint64_t at) {
  return windowDirty_ || clock_.wanted(screen, hints, at) != shown_;
}

// Keys go to pending_ rather than straight to the caller, since present also reads events and has
// no queue to fill. A HostStop thrown here passes through drain to whoever called takeInput or
// present.
void WindowDevice::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw HostStop{4};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw HostStop{4};
      windowDirty_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      // A device reset loses the textures themselves, so they are dropped and the next draw builds
      // them again.
      dropTextures();
      shown_ = ShownFrame{};
      windowDirty_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      // Only the contents of target textures are lost here. The stretch texture is filled anew at
      // each draw that uses it, so a repaint is enough.
      windowDirty_ = true;
      break;
    case SDL_KEYDOWN: {
      // SDL reports a key press before the text it makes, so the flag set here applies to the text
      // that follows. Clearing it at each press and release keeps it from eating the text of a
      // later key.
      swallowText_ = false;
      const SdlKeyPress press = mapSdlKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      switch (press.action) {
        case SdlKeyPress::PushKey:
          pending_.push(press.key);
          swallowText_ = press.swallowText;
          break;
        case SdlKeyPress::ToggleFullscreen:
          // Holding the key down sends repeats, which would otherwise flip the mode back and
          // forth.
          if (event.key.repeat == 0) toggleFullscreen();
          break;
        case SdlKeyPress::SaveScreenshot:
          if (event.key.repeat == 0) saveScreenshot();
          break;
        case SdlKeyPress::Nothing:
          break;
      }
      break;
    }
    case SDL_KEYUP:
      swallowText_ = false;
      break;
    case SDL_TEXTINPUT:
      if (swallowText_) {
        swallowText_ = false;
        break;
      }
      pushTextInput(event.text.text, pending_);
      break;
    default:
      break;
  }
}

// Empties SDL's event queue without waiting, then does the small timed jobs: the stop signal
// check, resting the audio device and restoring the title.
void WindowDevice::drain() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event);
  if (stop_signals::requested()) throw HostStop{4};
  // A running device keeps SDL's audio thread busy feeding silence: let it rest between beeps.
  if (audioRunning_ && millis() >= beepEndMillis_ && SDL_GetQueuedAudioSize(audio_) == 0) {
    SDL_PauseAudioDevice(audio_, 1);
    audioRunning_ = false;
  }
  if (titleResetMillis_ != 0 && millis() >= titleResetMillis_) {
    titleResetMillis_ = 0;
    SDL_SetWindowTitle(window_, kTitle);
  }
}

// Returns the shortest time until something needs attention, from 0 to kSignalWakeMillis.
// untilMillis is on the millis() clock, and a negative value means no deadline. At 1000 with a
// deadline of 1100 the result is at most 100.
int WindowDevice::waitTimeout(std::int64_t untilMillis) {
  const std::uint64_t at = millis();
  std::int64_t timeout = kSignalWakeMillis;
  auto consider = [&](std::int64_t when) { timeout = std::min(timeout, std::max<std::int64_t>(0, when)); };
  if (untilMillis >= 0) consider(untilMillis - static_cast<std::int64_t>(at));
  if (screen_ == nullptr) return static_cast<int>(timeout);
  clock_.wanted(*screen_, hints_, at);
  if (clock_.animated(hints_)) {
    // Time left to the next multiple of kBlinkMillis. It is at least 1, so blinking alone does not
    // turn the wait into a spin.
    consider(static_cast<std::int64_t>(kBlinkMillis - at % kBlinkMillis));
  }
  if (stale(*screen_, hints_, at)) {
    // Wakes when the held-back frame may be drawn: last drawn at 1000 and now 1006 gives 10. The
    // signed casts let an overdue time come out negative, which consider turns into 0.
    consider(static_cast<std::int64_t>(lastPresentMillis_ + kWaitPresentGap) - static_cast<std::int64_t>(at));
  }
  if (titleResetMillis_ != 0)
    consider(static_cast<std::int64_t>(titleResetMillis_ - std::min(titleResetMillis_, at)));
  return static_cast<int>(timeout);
}

// Waits at most once, and only when no key is pending. It can return without a key before the
// deadline, for instance when a blink or a repaint is due, so the caller has to present and call
// again.
void WindowDevice::takeInput(KeyboardQueue& keys, Ticks deadline) {
  if (deadline != kNoWait && deadline > now() && pending_.empty()) {
    const std::int64_t untilMillis =
        deadline == kNoDeadline ? std::int64_t{-1} : static_cast<std::int64_t>(millisForTicks(deadline));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitTimeout(untilMillis)) != 0) handle(event);
  }
  drain();
  while (!pending_.empty()) keys.push(pending_.take());
}

// Keeps the address of the screen, not a copy, so the screen must outlive later waits and
// screenshots.
void WindowDevice::present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) {
  screen_ = &screen;
  hints_ = hints;
  if (moment != Moment::Work) {
    presentIfDue(screen, hints, kWaitPresentGap);
    return;
  }
  const std::uint64_t at = millis();
  if (at - lastPresentMillis_ < kProgressPresentGap) return;
  // While the program works it does not call takeInput, so events are read here to keep the window
  // responsive. This comes before the stale test so that an expose or resize just read is painted
  // now.
  drain();
  if (stale(screen, hints, at)) {
    draw(screen, hints);
  } else {
    // Nothing new: look again after another gap, not at every call.
    lastPresentMillis_ = at;
  }
}

// Draws at once, whatever the frame gap, and with default hints.
void WindowDevice::finish(const ScreenMemory& screen) {
  if (renderer_ == nullptr) return;
  draw(screen, DisplayHints{});
}

void WindowDevice::presentIfDue(const ScreenMemory& screen, const DisplayHints& hints,
                                std::uint64_t minimumGap) {
  const std::uint64_t at = millis();
  if (!stale(screen, hints, at)) return;
  // A frame that comes too early is skipped, not queued: it stays stale, and waitTimeout ends the
  // next wait when it is due. A last time of 0 means nothing was drawn yet, so the first frame is
  // not held back.
  if (at - lastPresentMillis_ < minimumGap && lastPresentMillis_ != 0) return;
  draw(screen, hints);
}

// Renders the screen into frame_, then paints it in colour straight into the locked texture.
// Returns false when there is no picture to show or SDL refuses, and draw then leaves shown_ as it
// was, so the frame is tried again.
bool WindowDevice::updateFrameTexture(const ScreenMemory& screen, const ShownFrame& state) {
  renderFrame(screen, frame_, state.blinkHidden);
  if (frame_.width <= 0 || frame_.height <= 0) return false;
  // Text and pixel screens can differ in size, and a texture's size is fixed once created.
  if (frameTexture_ == nullptr || frameTextureWidth_ != frame_.width ||
      frameTextureHeight_ != frame_.height) {
    if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
    frameTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      frame_.width, frame_.height);
    if (frameTexture_ == nullptr) return false;
    frameTextureWidth_ = frame_.width;
    frameTextureHeight_ = frame_.height;
  }
  void* raw = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(frameTexture_, nullptr, &raw, &pitch) != 0) return false;
  static const std::array<std::uint32_t, 16> colours = displayColours(opaque);
  // SDL gives the pitch in bytes and a pixel takes 4. A row may be longer than the frame is wide,
  // so the pitch must be used to step between rows.
  paintFrame(frame_, screen, state, colours, static_cast<std::uint32_t*>(raw), pitch / 4);
  SDL_UnlockTexture(frameTexture_);
  return true;
}

void WindowDevice::draw(const ScreenMemory& screen, const DisplayHints& hints) {
  const std::uint64_t at = millis();
  // Counted even when it fails below, so a failing renderer is retried at the frame rate, not in a spin.
  lastPresentMillis_ = std::max<std::uint64_t>(at, 1);
  const ShownFrame state = clock_.wanted(screen, hints, at);
  // When only the window was disturbed, the texture still holds the right picture and is just
  // copied again.
  if (state != shown_ || frameTexture_ == nullptr) {
    if (!updateFrameTexture(screen, state)) return;
    shown_ = state;
  }
  windowDirty_ = false;

  int outWidth = 0;
  int outHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight) != 0) return;
  const FramePlacement placement = placeFrame(frameTextureWidth_, frameTextureHeight_, screen.isGraphics(),
                                              outWidth, outHeight, maxTextureSize_);

  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Texture* source = frameTexture_;
  // Enlarges by whole factors with hard pixel edges first, then scales smoothly to the target. A
  // 720x400 frame for 1440x1080 becomes 1440x1200 and is then squeezed in height only.
  if (placement.viaIntermediate && targetsSupported_) {
    const int width = frameTextureWidth_ * placement.preScaleX;
    const int height = frameTextureHeight_ * placement.preScaleY;
    if (stretchTexture_ == nullptr || stretchWidth_ != width || stretchHeight_ != height) {
      if (stretchTexture_ != nullptr) SDL_DestroyTexture(stretchTexture_);
      stretchTexture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
      stretchWidth_ = width;
      stretchHeight_ = height;
    }
    // If the intermediate cannot be made or selected, source stays the frame texture and the
    // picture is softer but still shown.
    if (stretchTexture_ != nullptr && SDL_SetRenderTarget(renderer_, stretchTexture_) == 0) {
      SDL_SetTextureScaleMode(frameTexture_, SDL_ScaleModeNearest);
      SDL_RenderCopy(renderer_, frameTexture_, nullptr, nullptr);
      // Back to the window, or the final copy would go into the intermediate.
      SDL_SetRenderTarget(renderer_, nullptr);
      source = stretchTexture_;
    }
  }
  SDL_SetTextureScaleMode(source, placement.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, source, nullptr, &placement.target);
  SDL_RenderPresent(renderer_);
}

void WindowDevice::dropTextures() {
  if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
  if (stretchTexture_ != nullptr) SDL_DestroyTexture(stretchTexture_);
  frameTexture_ = nullptr;
  stretchTexture_ = nullptr;
  // Zeroed along with the pointers, so the sizes never describe a texture that is gone.
  frameTextureWidth_ = frameTextureHeight_ = stretchWidth_ = stretchHeight_ = 0;
}

void WindowDevice::toggleFullscreen() {
  // The desktop kind of full screen keeps the display's resolution; flags of 0 return to a window.
  const Uint32 flags = fullscreen_ ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The flag flips only when SDL agrees, so it keeps matching the window.
  if (SDL_SetWindowFullscreen(window_, flags) == 0) fullscreen_ = !fullscreen_;
  windowDirty_ = true;
}

// Renders afresh from screen memory into its own frame, so the picture does not depend on the
// window's size or scaling. Before the first present there is no screen to save.
void WindowDevice::saveScreenshot() {
  if (screen_ == nullptr) return;
  IndexedFrame shot;
  renderFrame(*screen_, shot);
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) folder = ".";
  std::filesystem::path path = folder / (std::string("tesorivo-") + stamp + ".png");
  // The stamp counts whole seconds, so a second shot within one second gets "-2", the next "-3",
  // up to "-999".
  for (int n = 2; std::filesystem::exists(path, error) && n < 1000; ++n) {
    path = folder / (std::string("tesorivo-") + stamp + "-" + std::to_string(n) + ".png");
  }
  const std::string title = writePng(path, shot)
                                ? std::string(kTitle) + " - schermata salvata: " + path.string()
                                : std::string(kTitle) + " - schermata non salvata in " + folder.string();
  SDL_SetWindowTitle(window_, title.c_str());
  titleResetMillis_ = std::max<std::uint64_t>(millis() + kTitleMillis, 1);
}

void WindowDevice::openAudio() {
  // Set before anything can fail, so a machine without sound is tried once and not at each beep.
  audioTried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  // The device may choose another rate, so the samples below are computed from the rate it
  // reports.
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audio_ == 0) return;
  // The PC speaker's beep: a square wave of about 800 Hz for a fifth of a second, with the edges of
  // the burst softened so it does not click.
  const int rate = have.freq > 0 ? have.freq : want.freq;
  // At 48000 samples a second the beep has 9600 samples, with 96 at each end for the fade.
  const int count = rate / 5;
  const int fade = rate / 500;
  beep_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Counts half periods, 1600 a second, and is high in the even ones. At 48000 each lasts 30
    // samples: 0 to 29 high, 30 to 59 low.
    const bool high = static_cast<long long>(i) * 800 * 2 / rate % 2 == 0;
    // Rises from 0 to 1 over the first fade samples and falls likewise at the end; sample 48 of a
    // 96-sample fade is at half strength.
    const double envelope =
        std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - i) / fade});
    beep_[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((high ? 6000.0 : -6000.0) * envelope);
  }
}

// The device is opened at the first beep, and without one the call does nothing.
void WindowDevice::bell() {
  if (!audioTried_) openAudio();
  if (audio_ == 0) return;
  const auto bytes = static_cast<Uint32>(beep_.size() * sizeof(std::int16_t));
  // A beep asked for while one sounds lengthens it by at most one more, as the speaker would.
  if (SDL_GetQueuedAudioSize(audio_) > bytes / 2) return;
  SDL_QueueAudio(audio_, beep_.data(), bytes);
  // SDL opens a device paused, and drain pauses it again after a beep, so it has to be started
  // here.
  if (!audioRunning_) {
    SDL_PauseAudioDevice(audio_, 0);
    audioRunning_ = true;
  }
  // Paused again only well after the device has played the last of it.
  beepEndMillis_ = millis() + 500;
}

std::unique_ptr<Device> makeWindowDevice(const WindowOptions& options, std::string& whyNot) {
  auto backend = std::make_unique<WindowDevice>();
  // Returning null destroys the half-opened device, whose destructor releases what open had
  // acquired.
  if (!backend->open(options, whyNot)) return nullptr;
  return backend;
}

}  // namespace tesorivo
