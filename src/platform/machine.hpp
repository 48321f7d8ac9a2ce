#pragma once
#include "platform/backend.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen_memory.hpp"

namespace tesorivo {

// The emulated PC as the core sees it: video memory, the keyboard queue and the timer, served by
// one backend. Every key and tick reaches the program through here.
class Machine {
 public:
  explicit Machine(Backend& backend) : backend_(backend) {}

  ScreenMemory& screen() { return screen_; }
  const ScreenMemory& screen() const { return screen_; }
  KeyboardQueue& keys() { return keys_; }
  DisplayHints& hints() { return hints_; }

  // The oldest waiting key, or the empty text at once.
  KeyText pollKey();
  // Blocks until a key is queued and takes it.
  KeyText waitForKey(WaitKind kind);
  // Waits the ticks, or until a key is pressed during the wait; the key stays queued.
  void pauseTicks(Ticks ticks);
  void bell() { backend_.bell(); }
  // Lets the display show work in progress; cheap when nothing is due.
  void progress() { backend_.progress(screen_, hints_); }
  void finish() { backend_.finish(screen_); }

 private:
  Backend& backend_;
  ScreenMemory screen_;
  KeyboardQueue keys_;
  DisplayHints hints_;
};

}  // namespace tesorivo
