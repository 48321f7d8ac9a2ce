#pragma once
#include <stdexcept>

#include "platform/keyboard.hpp"
#include "platform/screen_memory.hpp"
#include "platform/timer.hpp"

namespace tesorivo {

// Why the program asks the backend for keys.
enum class WaitKind {
  Poll,        // a key poll: never blocks
  KeyWait,     // a single-key wait: blocks until a key is queued
  LineEdit,    // the line editor's next key: blocks until a key is queued
  Pause,       // a timed pause: blocks until a key is pressed or the deadline passes
  ReportKey,   // the key wait of the fatal error report
};

// What the screen memory does not hold but a display may show.
struct DisplayHints {
  bool editing = false;  // a prompted input is running: show the cursor at (cursorRow, cursorColumn)
  int cursorRow = 1;
  int cursorColumn = 1;
};

// A host stops the run (a closed window, a signal, headless keys run out). Unwinds to main.
struct HostStop {
  int exitStatus;
};

// The one interface between the emulated PC and a real display and keyboard. The core calls it
// only through Machine; a backend knows nothing of accounts or screens.
class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen and moves host keys into the queue. KeyWait, LineEdit and ReportKey return once
  // the queue holds a key; Pause returns when a key was pressed or `now()` reached `deadline`; Poll
  // returns at once. May throw HostStop.
  virtual void service(const ScreenMemory& screen, const DisplayHints& hints, KeyboardQueue& keys,
                       WaitKind kind, Ticks deadline) = 0;
  // Called while the program works without polling (many writes in a row), so a display can keep
  // showing progress. Must be cheap when nothing is due.
  virtual void progress(const ScreenMemory& screen, const DisplayHints& hints) { (void)screen, (void)hints; }
  // The PC timer.
  virtual Ticks now() = 0;
  virtual void bell() {}
  // The run ends normally or through the fatal error report: last chance to show the screen.
  virtual void finish(const ScreenMemory& screen) { (void)screen; }
};

}  // namespace tesorivo
