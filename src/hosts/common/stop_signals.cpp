#include "hosts/common/stop_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "machine/exit_status.hpp"

namespace tesorivo::stop_signals {

namespace {

// Every signal whose default ends the process and that comes from outside rather than from a fault
// of the process itself; the real-time signals, whose default is to end it too, follow.
constexpr int kSignals[] = {
    SIGINT,    SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM,
    SIGPIPE,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr unsigned kGraceSeconds = 2;

volatile sig_atomic_t gRequested = 0;
void (*gEmergency)() = nullptr;
int gWake[2] = {-1, -1};
struct sigaction gPrevious[NSIG];
bool gInstalled = false;

template <typename Action>
void forEachSignal(Action action) {
  for (int signal : kSignals) action(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX && signal < NSIG; ++signal) action(signal);
}

void wakeUp() {
  if (gWake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWake[1], &byte, 1);
  }
}

extern "C" void onStopSignal(int) {
  const int saved = errno;
  if (gRequested != 0) {
    // Asked twice, or the grace alarm: the run did not get to its end in time.
    if (gEmergency != nullptr) gEmergency();
    _exit(exitCode(ExitStatus::Stopped));
  }
  gRequested = 1;
  wakeUp();
  alarm(kGraceSeconds);
  errno = saved;
}

}  // namespace

void setEmergency(void (*emergency)()) { gEmergency = emergency; }

void install() {
  gRequested = 0;
  if (gWake[0] < 0 && pipe2(gWake, O_NONBLOCK | O_CLOEXEC) != 0) gWake[0] = gWake[1] = -1;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  forEachSignal([&](int signal) { sigaction(signal, &action, &gPrevious[signal]); });
  gInstalled = true;
}

void uninstall() {
  if (!gInstalled) return;
  alarm(0);
  forEachSignal([](int signal) { sigaction(signal, &gPrevious[signal], nullptr); });
  gInstalled = false;
  gEmergency = nullptr;
  gRequested = 0;
}

bool requested() { return gRequested != 0; }

int wakeFd() { return gWake[0]; }

void wake() { wakeUp(); }

void drainWake() {
  char bytes[64];
  if (gWake[0] >= 0) {
    while (::read(gWake[0], bytes, sizeof bytes) > 0) {
    }
  }
}

}  // namespace tesorivo::stop_signals
