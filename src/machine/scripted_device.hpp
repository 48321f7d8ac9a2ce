#pragma once
#include <map>
#include <string>
#include <vector>

#include "machine/device.hpp"
#include "machine/key_script.hpp"

namespace tesorivo {

// A device with no display and no keyboard: keys come from a key script, and a virtual clock moves
// only at waits, so a pause costs no wall time. Tests, benchmarks, fuzzers and the headless host run
// the program on it.
//
// The keys before the script's first barrier are typed before the program starts, so a pause runs
// its full length over them. A barrier fires when a wait begins with the queue empty, one barrier per
// wait, and its keys are typed then (at a pause, at its first tick, so they end it). A key wait that
// finds nothing left to type stops the run: KeysRanOut, or Fatal at the fatal error report's key.
class ScriptedDevice : public Device {
 public:
  explicit ScriptedDevice(KeyScript script = {});

  // Queues the keys that come before the first barrier; the first takeInput does it otherwise.
  void typeAhead(KeyboardQueue& keys);
  // Each key typed at a wait of its own.
  void typeAtWaits(const std::vector<KeyText>& keys);
  // A key that arrives just before the n-th poll (1-based) looks at the queue.
  void typeAtPoll(int poll, KeyText key);
  // False: pauses fire no barrier and run their full length.
  bool barriersAtPauses = true;

  Ticks now() override { return clock_; }
  void takeInput(KeyboardQueue& keys, Ticks deadline) override;
  void present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) override;
  void waitBegins(WaitKind kind, const ScreenMemory& screen, KeyboardQueue& keys) override;
  void bell() override { ++bells_; }
  void finish(const ScreenMemory&) override { ++finishes_; }

  int polls() const { return polls_; }
  int keyWaits() const { return keyWaits_; }  // key waits that began with the queue empty
  int pauses() const { return pauses_; }      // pauses that began with the queue empty
  int bells() const { return bells_; }
  int finishes() const { return finishes_; }
  // Keys of the script not typed yet (not counting those at polls).
  std::size_t keysLeft() const;
  // What the script still holds, as script text ("{SNAP:menu}1{ENTER}"); empty when all was used.
  std::string unusedScript() const;

 protected:
  // A barrier fires, with the screen as the wait found it, before its keys are typed.
  virtual void barrierFires(const KeyBarrier& barrier, const ScreenMemory& screen) {
    (void)barrier, (void)screen;
  }

 private:
  KeyScript script_;
  std::size_t nextBarrier_ = 0;
  bool typedAhead_ = false;
  std::map<int, KeyText> atPoll_;
  std::vector<KeyText> arrived_;  // given at a poll, queued at the next takeInput
  Ticks clock_ = 0;
  int polls_ = 0;
  int keyWaits_ = 0;
  int pauses_ = 0;
  int bells_ = 0;
  int finishes_ = 0;
};

}  // namespace tesorivo
