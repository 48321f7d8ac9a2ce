// Every signal whose default would end the process from outside asks the run to stop instead, so
// that the host can put the terminal back; the faults a crash raises are the terminal's own.
#include "hosts/common/stop_signals.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <vector>

namespace tesorivo {
namespace {

bool caught(int signal) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
}

TEST(StopSignals, EverySignalThatWouldEndTheProcessAsksTheRunToStop) {
  std::vector<int> ending = {SIGHUP, SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,  SIGUSR2,
                             SIGIO,  SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) ending.push_back(signal);
  for (int signal : ending) {
    SCOPED_TRACE(strsignal(signal));
    ASSERT_FALSE(caught(signal));
    stop_signals::install();
    // Raised only when caught: the default would end the test itself.
    EXPECT_TRUE(caught(signal));
    if (caught(signal)) {
      ::raise(signal);
      EXPECT_TRUE(stop_signals::requested());
    }
    stop_signals::uninstall();
    EXPECT_FALSE(caught(signal));
  }
}

}  // namespace
}  // namespace tesorivo
