#pragma once

namespace tesorivo {

// How a run ends, as the process's exit status: one list for the program, its hosts and the report.
enum class ExitStatus : int {
  Done = 0,        // the program ended itself; the report is written
  Fatal = 1,       // the fatal error report or *Break*; the report's book could not be read
  HostError = 2,   // the host could not run it: a usage error, a file it cannot read or write
  KeysRanOut = 3,  // a headless run's keys ran out at a key wait
  Stopped = 4,     // ended from outside: a closed window, a signal
};

inline constexpr int exitCode(ExitStatus status) { return static_cast<int>(status); }

}  // namespace tesorivo
