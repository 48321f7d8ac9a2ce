#pragma once
#include <limits>

#include "machine/exit_status.hpp"
#include "machine/keyboard.hpp"
#include "machine/screen_memory.hpp"
#include "machine/timer.hpp"

namespace tesorivo {

// The waits of the program; a poll is not one.
enum class WaitKind {
  Key,        // a key wait or the line editor's next key: until a key is queued
  Pause,      // a timed pause: until a key is pressed or the deadline passes
  ReportKey,  // the fatal error report's key
};

// When the program hands the screen over, so a display can pace its frames.
enum class Moment {
  Wait,  // the program waits for a key or a pause
  Poll,  // the program looks at the keyboard between steps of its work
  Work,  // the program writes without looking at the keyboard
};

// What the screen memory does not hold but a display may show.
struct DisplayHints {
  bool editing = false;  // a prompted input is running: show the cursor at (cursorRow, cursorColumn)
  bool anyKey = false;   // the wait goes on at whatever key comes: a display may offer a tap for one
  int cursorRow = 1;
  int cursorColumn = 1;
  // editing: the entry's first cell, just after its prompt (column 81: the prompt filled its row)
  int entryRow = 1;
  int entryColumn = 1;
};

// A host stops the run (a closed window, a signal, headless keys run out). Unwinds to the top.
struct HostStop {
  ExitStatus exitStatus;
};

// takeInput's deadlines: no wait at all, or no limit.
inline constexpr Ticks kNoWait = std::numeric_limits<Ticks>::min();
inline constexpr Ticks kNoDeadline = std::numeric_limits<Ticks>::max();

// The one door between the emulated PC and a real computer: a device shows frames, gives keys and
// tells the time. Machine runs every wait of the program over it; a device knows nothing of
// accounts or screens. Any call may throw HostStop.
class Device {
 public:
  virtual ~Device() = default;

  // The PC timer.
  virtual Ticks now() = 0;
  // Moves the keys the host has for the program into the queue. First waits, when `deadline` is
  // later than now(), until the host has input, the timer reads `deadline`, or the device has
  // something to show; the caller looks again and calls back.
  virtual void takeInput(KeyboardQueue& keys, Ticks deadline) = 0;
  // Shows the screen if something visible changed and the moment allows; cheap when nothing is due.
  virtual void present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) = 0;
  // A wait begins with the queue empty: a scripted host types here.
  virtual void waitBegins(WaitKind kind, const ScreenMemory& screen, KeyboardQueue& keys) {
    (void)kind, (void)screen, (void)keys;
  }
  virtual void bell() {}
  // The run ends normally or through the fatal error report: last chance to show the screen.
  virtual void finish(const ScreenMemory& screen) { (void)screen; }
  // Whether the screen vanishes with the run (a window, a terminal's alternate screen): then, after
  // "*Break*", the machine keeps it until a key so the user sees why the program stopped.
  virtual bool screenVanishesAtTheEnd() const { return false; }
};

}  // namespace tesorivo
