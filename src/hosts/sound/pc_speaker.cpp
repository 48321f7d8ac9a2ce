#include "hosts/sound/pc_speaker.hpp"

#include <dlfcn.h>

#include <algorithm>

namespace tesorivo {

namespace {

constexpr int kWantedSamplesPerSecond = 48000;
// Paused again only well after the device has played the last of a beep.
constexpr std::uint64_t kRestAfterBeepMillis = 500;

extern "C" void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Where there is no sound card ALSA writes its complaints to standard error itself, a few lines at
// the first beep; SDL's own failure says all there is to say. The library SDL will open is the one
// opened here, so its error handler is ours.
void silenceAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (alsa == nullptr) return;
  auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(quietAlsaError);
}

}  // namespace

std::vector<std::int16_t> beepSamples(int samplesPerSecond) {
  const int rate = samplesPerSecond;
  const int count = rate / 5;
  const int fade = std::max(1, rate / 500);  // samples of each softened edge
  std::vector<std::int16_t> samples(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const bool high = static_cast<long long>(i) * 800 * 2 / rate % 2 == 0;
    const double envelope =
        std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - i) / fade});
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((high ? 6000.0 : -6000.0) * envelope);
  }
  return samples;
}

void PcSpeaker::open() {
  openTried_ = true;
  silenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kWantedSamplesPerSecond;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return;
  samples_ = beepSamples(have.freq > 0 ? have.freq : want.freq);
}

void PcSpeaker::beep() {
  if (!openTried_) open();
  if (device_ == 0) return;
  const auto bytes = static_cast<Uint32>(samples_.size() * sizeof(std::int16_t));
  // A beep asked for while one sounds lengthens it by at most one more, as the speaker would.
  if (SDL_GetQueuedAudioSize(device_) > bytes / 2) return;
  SDL_QueueAudio(device_, samples_.data(), bytes);
  if (!running_) {
    SDL_PauseAudioDevice(device_, 0);
    running_ = true;
  }
  restAfterMillis_ = SDL_GetTicks64() + kRestAfterBeepMillis;
}

void PcSpeaker::restWhenDone() {
  if (running_ && SDL_GetTicks64() >= restAfterMillis_ && SDL_GetQueuedAudioSize(device_) == 0) {
    SDL_PauseAudioDevice(device_, 1);
    running_ = false;
  }
}

void PcSpeaker::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  running_ = false;
}

}  // namespace tesorivo
