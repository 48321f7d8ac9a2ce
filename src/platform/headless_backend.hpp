#pragma once
#include <csignal>
#include <filesystem>
#include <string>

#include "platform/backend.hpp"
#include "platform/key_script.hpp"
#include "platform/snapshot.hpp"

namespace tesorivo {

// The backend of headless runs: no display, keys from a script, and a virtual clock that only
// waits move, so a pause costs no wall time.
//
// A barrier of the script fires when a wait (KeyWait, LineEdit, Pause, ReportKey; never Poll) begins
// with the queue empty, one barrier per wait: a {SNAP:NAME} writes NAME.png and NAME.txt of the screen
// into the snapshot folder, then the keys up to the next barrier are typed (at a pause, at its first
// tick, so they end it). A key wait that finds nothing left to type stops the run: HostStop{3}, or
// HostStop{1} at the fatal error report's key. A snapshot that cannot be written stops it with
// HostStop{2} and the reason in error().
class HeadlessBackend : public Backend {
 public:
  // stopFlag, when given, is set by a signal handler: the next service or progress call throws
  // HostStop{4}.
  HeadlessBackend(KeyScript script, std::filesystem::path snapshotDir,
                  const volatile std::sig_atomic_t* stopFlag = nullptr);

  // Queues the keys that come before the first barrier: call once, before the program starts.
  void typeAhead(KeyboardQueue& keys);

  void service(const ScreenMemory& screen, const DisplayHints& hints, KeyboardQueue& keys, WaitKind kind,
               Ticks deadline) override;
  void progress(const ScreenMemory& screen, const DisplayHints& hints) override;
  Ticks now() override { return clock_; }

  // What the script still holds, as script text ("{SNAP:menu}1{ENTER}"); empty when all was used.
  std::string unusedScript() const;
  const std::string& error() const { return error_; }

 private:
  void checkStop() const;
  void fireBarrier(const ScreenMemory& screen);

  KeyScript script_;
  std::size_t nextBarrier_ = 0;
  std::filesystem::path snapshotDir_;
  const volatile std::sig_atomic_t* stopFlag_;
  Ticks clock_ = 0;
  bool typedAhead_ = false;
  std::string error_;
  IndexedFrame frame_;
};

}  // namespace tesorivo
