#pragma once
// The PC speaker's beep, played through SDL's audio.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace tesorivo {

// The beep's samples at a rate (samples a second, mono, signed 16-bit): a square wave of about 800 Hz
// for a fifth of a second, the edges of the burst softened so it does not click.
std::vector<std::int16_t> beepSamples(int samplesPerSecond);

// The audio device opens at the first beep, so a run that never beeps never touches the sound card;
// without one the beep is silent. Between beeps the device rests: a running one keeps SDL's audio
// thread busy feeding silence.
class PcSpeaker {
 public:
  PcSpeaker() = default;
  ~PcSpeaker() { close(); }
  PcSpeaker(const PcSpeaker&) = delete;
  PcSpeaker& operator=(const PcSpeaker&) = delete;

  void beep();
  // Pauses the device once the last beep has played; for the host to call as it looks at its events.
  void restWhenDone();
  // Before SDL itself is shut down.
  void close();

 private:
  void open();

  bool openTried_ = false;
  SDL_AudioDeviceID device_ = 0;
  bool running_ = false;
  std::uint64_t restAfterMillis_ = 0;  // of SDL's clock
  std::vector<std::int16_t> samples_;
};

}  // namespace tesorivo
