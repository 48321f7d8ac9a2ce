#pragma once

namespace tesorivo::stop_signals {

// Catches every signal that would end the process from outside (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
// SIGSTKFLT and the real-time signals): the first one asks the run to stop, which the device turns
// into HostStop{ExitStatus::Stopped} at its next call, and wakes wakeFd(). A second one, or a run
// that has not stopped two seconds after the first, ends the process with that status after calling
// the emergency hook.
void install();
// What must happen before the process is ended that way (put the terminal back); safe in a signal
// handler. Null for nothing.
void setEmergency(void (*emergency)());
// Puts back what was there before install.
void uninstall();

bool requested();
// Readable once a stop was asked for, for devices that wait on file descriptors; -1 before install.
int wakeFd();
// Makes wakeFd() readable; safe in a signal handler, for the devices' own signals.
void wake();
// Empties wakeFd().
void drainWake();

}  // namespace tesorivo::stop_signals
