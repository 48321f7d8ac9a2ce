#pragma once
#include "machine/device.hpp"
#include "machine/keyboard.hpp"
#include "machine/screen_memory.hpp"

namespace tesorivo {

// The emulated PC as the core sees it: video memory, the keyboard queue and the timer, served by
// one device. Every key and tick reaches the program through here, and every wait is run here.
class Machine {
 public:
  explicit Machine(Device& device) : device_(device) {}

  ScreenMemory& screen() { return screen_; }
  const ScreenMemory& screen() const { return screen_; }
  KeyboardQueue& keys() { return keys_; }
  DisplayHints& hints() { return hints_; }

  // The oldest waiting key, or the empty text at once.
  KeyText pollKey();
  // Blocks until a key is queued and takes it.
  KeyText waitForKey(WaitKind kind = WaitKind::Key);
  // Waits the ticks, or until a key is pressed during the wait; the key stays queued. Keys already
  // waiting when it begins do not end it.
  void pauseTicks(Ticks ticks);
  void bell() { device_.bell(); }
  // Lets the display show work in progress; cheap when nothing is due.
  void progress() { device_.present(screen_, hints_, Moment::Work); }
  void finish() { device_.finish(screen_); }
  // The run stopped at "*Break*": where the screen would vanish with it, it stays until a key (typed
  // after it showed) or until the host ends the run.
  void finishAfterBreak();

 private:
  Device& device_;
  ScreenMemory screen_;
  KeyboardQueue keys_;
  DisplayHints hints_;
};

}  // namespace tesorivo
