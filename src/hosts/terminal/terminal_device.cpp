#include "hosts/terminal/terminal_device.hpp"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "hosts/common/host_clock.hpp"
#include "hosts/common/stop_signals.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/files/write_all.hpp"
#include "hosts/terminal/escape_delay.hpp"
#include "hosts/terminal/terminal.hpp"
#include "hosts/terminal/terminal_input.hpp"

namespace tesorivo {

namespace {

// Alternate screen, cursor hidden, blinking underline cursor shape, no autowrap, cleared.
constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[3 q\x1b[?7l\x1b[0m\x1b[2J";
constexpr std::string_view kLeaveSequence = "\x1b[?7h\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";
constexpr std::int64_t kPollDrawGapMillis = 33;      // a polling program is shown about 30 times a second
constexpr std::int64_t kProgressDrawGapMillis = 50;  // a busy one 20 times: terminals are often remote

// Everything a signal handler touches; one terminal backend runs at a time.
struct TerminalState {
  termios saved{};
  termios raw{};
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
};
TerminalState gTerminal;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction gPreviousCrash[std::size(kCrashSignals)];
struct sigaction gPreviousOther[3];  // SIGWINCH, SIGTSTP, SIGCONT

void writeRaw(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

// Safe in a signal handler: write and tcsetattr only.
void leaveTerminal(int when) {
  if (gTerminal.active == 0) return;
  gTerminal.active = 0;
  writeRaw(kLeaveSequence);
  tcsetattr(STDIN_FILENO, when, &gTerminal.saved);
}

void enterTerminal() {
  tcsetattr(STDIN_FILENO, TCSANOW, &gTerminal.raw);
  writeRaw(kEnterSequence);
  gTerminal.active = 1;
}

void leaveTerminalNow() { leaveTerminal(TCSANOW); }

extern "C" void onTerminalCrashSignal(int signal) {
  const int saved = errno;
  leaveTerminal(TCSANOW);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal) sigaction(signal, &gPreviousCrash[i], nullptr);
  }
  errno = saved;
  // Delivered again with the earlier disposition once this handler returns.
  raise(signal);
}

extern "C" void onTerminalResize(int) {
  const int saved = errno;
  gTerminal.resized = 1;
  stop_signals::wake();
  errno = saved;
}

extern "C" void onTerminalSuspend(int) {
  const int saved = errno;
  const bool wasActive = gTerminal.active != 0;
  leaveTerminal(TCSANOW);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &standard, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);  // stops here until continued
  sigaction(SIGTSTP, &ours, nullptr);
  if (wasActive) enterTerminal();
  gTerminal.resumed = 1;
  stop_signals::wake();
  errno = saved;
}

extern "C" void onTerminalContinue(int) {
  const int saved = errno;
  // Whoever had the terminal meanwhile may have changed its modes.
  if (gTerminal.active != 0) tcsetattr(STDIN_FILENO, TCSANOW, &gTerminal.raw);
  gTerminal.resumed = 1;
  stop_signals::wake();
  errno = saved;
}

extern "C" void terminalLeaveTerminalAtExit() { leaveTerminal(TCSAFLUSH); }

void install(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, previous);
}

}  // namespace

bool TerminalDevice::open(std::string& whyNot) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    whyNot = tr("standard input and output are not both a terminal");
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &gTerminal.saved) != 0) {
    whyNot = fill(tr("cannot read the terminal's modes: {1}"), {std::strerror(errno)});
    return false;
  }
  // The terminal's own keys (Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+V) reach the program as PC keys.
  termios raw = gTerminal.saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  gTerminal.raw = raw;
  gTerminal.resized = 0;
  gTerminal.resumed = 0;

  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
    install(kCrashSignals[i], onTerminalCrashSignal, &gPreviousCrash[i]);
  stop_signals::setEmergency(leaveTerminalNow);
  install(SIGWINCH, onTerminalResize, &gPreviousOther[0]);
  install(SIGTSTP, onTerminalSuspend, &gPreviousOther[1]);
  install(SIGCONT, onTerminalContinue, &gPreviousOther[2]);
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(terminalLeaveTerminalAtExit);
    atExitRegistered = true;
  }
  enterTerminal();
  opened_ = true;

  const char* term = std::getenv("TERM");
  depth_ = announcedTerminalColours(term, std::getenv("COLORTERM"));
  escapeDelayMillis_ = escapeDelayMillis(std::getenv("ESCDELAY"));
  pixels_ = std::make_unique<PixelCells>(term != nullptr && std::strncmp(term, "linux", 5) == 0);
  querySize();
  out_.reserve(256 * 1024);
  input_.reserve(4096);
  start_ = std::chrono::steady_clock::now();
  // What was typed before the program started is all there now: take it whole, so that it counts
  // as typed before the first pause and a lone Esc among it is not held back.
  readInput(0);
  decodeInput(true);
  return true;
}

TerminalDevice::~TerminalDevice() {
  if (!opened_) return;
  leaveTerminal(TCSAFLUSH);
  stop_signals::setEmergency(nullptr);
  sigaction(SIGWINCH, &gPreviousOther[0], nullptr);
  sigaction(SIGTSTP, &gPreviousOther[1], nullptr);
  sigaction(SIGCONT, &gPreviousOther[2], nullptr);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &gPreviousCrash[i], nullptr);
}

std::int64_t TerminalDevice::millis() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
      .count();
}

Ticks TerminalDevice::now() { return ticksAtMillis(static_cast<std::uint64_t>(millis())); }

void TerminalDevice::bell() { writeRaw("\a"); }

void TerminalDevice::querySize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminalRows_ = size.ws_row;
    terminalColumns_ = size.ws_col;
  } else {
    // A terminal that cannot tell its size is taken to be large enough.
    terminalRows_ = kMaxRows;
    terminalColumns_ = kColumns;
  }
}

void TerminalDevice::react() {
  if (stop_signals::requested()) throw HostStop{ExitStatus::Stopped};
  if (gTerminal.resized != 0 || gTerminal.resumed != 0) {
    gTerminal.resized = 0;
    gTerminal.resumed = 0;
    querySize();
    clearNeeded_ = true;
    noticeShown_ = false;
  }
}

void TerminalDevice::readInput(int timeoutMillis) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_signals::wakeFd(), POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeoutMillis);
  if (ready < 0) return;  // a signal: the caller reacts
  if ((fds[1].revents & POLLIN) != 0) stop_signals::drainWake();
  if ((fds[0].revents & POLLIN) != 0) {
    char bytes[4096];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      input_.append(bytes, static_cast<std::size_t>(n));
      inputArrivedMillis_ = millis();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      throw HostStop{ExitStatus::Stopped};  // the terminal is gone
    }
  } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    throw HostStop{ExitStatus::Stopped};
  }
  decodeInput(false);
}

void TerminalDevice::decodeInput(bool nothingFollows) {
  std::size_t used = 0;
  while (used < input_.size()) {
    const InputStep step = decodeTerminalInput(std::string_view(input_).substr(used), nothingFollows);
    if (step.status == InputStep::NeedMore || step.consumed == 0) break;
    if (step.status == InputStep::Key) pending_.push(step.key);
    used += step.consumed;
  }
  input_.erase(0, used);
}

int TerminalDevice::inputTimeoutMillis() const {
  if (input_.empty()) return -1;
  return static_cast<int>(pendingInputWaitLeft(inputArrivedMillis_, millis(), escapeDelayMillis_));
}

bool TerminalDevice::fits(const ScreenMemory& screen) const {
  return terminalColumns_ >= kColumns && terminalRows_ >= screen.rows();
}

void TerminalDevice::drawNotice(const ScreenMemory& screen) {
  // What this screen needs, so that the run goes on as soon as the terminal has it; and what the
  // working screens will need, so that the user can make it that large at once.
  auto size = [](int rows) { return std::to_string(kColumns) + " x " + std::to_string(rows); };
  const std::string needed = size(screen.rows());
  std::vector<std::string> lines = {
      tr("Tesorivo: the terminal is too small."),
      fill(tr("It needs {1} characters; it has {2} x {3}."),
           {needed, std::to_string(terminalColumns_), std::to_string(terminalRows_)}),
  };
  if (screen.rows() < kMaxRows)
    lines.push_back(fill(tr("The working screens will ask for {1}."), {size(kMaxRows)}));
  lines.push_back(tr("Make the window larger: the program waits."));
  lines.push_back(tr("Ctrl+C ends it."));
  out_.clear();
  out_ += "\x1b[0m\x1b[2J\x1b[?25l";
  int row = 1;
  for (const std::string& line : lines) {
    if (row > terminalRows_) break;
    out_ += "\x1b[" + std::to_string(row) + ";1H";
    // As many characters as the row holds; a UTF-8 character is never cut.
    int room = terminalColumns_;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const bool starts = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
      if (starts && room-- == 0) break;
      out_ += line[i];
    }
    ++row;
  }
  send(out_);
  noticeShown_ = true;
  clearNeeded_ = true;
}

void TerminalDevice::waitUntilFits(const ScreenMemory& screen) {
  if (fits(screen)) return;
  // The program stands still meanwhile. Keys typed at the notice were meant for it, not for the
  // program: they are dropped, all but Ctrl+C, which ends the run. Keys typed before it still count.
  KeyboardQueue before;
  while (!pending_.empty()) before.push(pending_.take());
  while (!fits(screen)) {
    if (!noticeShown_) drawNotice(screen);
    readInput(inputTimeoutMillis());
    if (inputTimeoutMillis() == 0) decodeInput(true);
    while (!pending_.empty()) {
      if (pending_.take() == key::character(key::kCtrlC)) throw HostStop{ExitStatus::Stopped};
    }
    react();
  }
  // Half a sequence typed at the notice goes too, or its Esc would reach the program.
  input_.clear();
  pending_ = std::move(before);
}

bool TerminalDevice::stale(const ScreenMemory& screen, const DisplayHints& hints) const {
  return clearNeeded_ || screen.generation() != drawnGeneration_ || screen.setup() != drawnSetup_ ||
         hints.editing != drawnHints_.editing ||
         (hints.editing &&
          (hints.cursorRow != drawnHints_.cursorRow || hints.cursorColumn != drawnHints_.cursorColumn));
}

void TerminalDevice::draw(const ScreenMemory& screen, const DisplayHints& hints) {
  out_.clear();
  out_ += "\x1b[?2026h\x1b[?25l";  // one update at a time where the terminal can
  if (clearNeeded_ || screen.setup() != drawnSetup_) {
    out_ += "\x1b[0;40m\x1b[2J";
    shown_.forget(screen.rows());
    clearNeeded_ = false;
  }
  // A new origin comes only with a new size or set-up, and so with the whole screen cleared.
  const TermOrigin origin = centreOnTerminal(screen.rows(), terminalRows_, terminalColumns_);
  fillGridFromCells(screen, wanted_);
  if (screen.isGraphics()) pixels_->render(screen, wanted_);
  appendGridDiff(shown_, wanted_, depth_, out_, origin);
  if (hints.editing) {
    const int row = origin.rows + std::clamp(hints.cursorRow, 1, screen.rows());
    const int column = origin.columns + std::clamp(hints.cursorColumn, 1, kColumns);
    out_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H\x1b[?25h";
  }
  out_ += "\x1b[?2026l";
  send(out_);
  shown_ = wanted_;
  drawnGeneration_ = screen.generation();
  drawnSetup_ = screen.setup();
  drawnHints_ = hints;
  lastDrawMillis_ = millis();
}

void TerminalDevice::send(const std::string& bytes) {
  if (writeAll(STDOUT_FILENO, bytes) != 0) throw HostStop{ExitStatus::Stopped};  // the terminal is gone
}

// Reads what the terminal has (waiting up to timeoutMillis), decodes the keys whose sequences are
// complete or whose wait has run out, and acts on a changed size or a stop.
void TerminalDevice::readKeys(int timeoutMillis) {
  readInput(timeoutMillis);
  if (!input_.empty() && inputTimeoutMillis() == 0) decodeInput(true);
  react();
}

void TerminalDevice::takeInput(KeyboardQueue& keys, Ticks deadline) {
  react();
  int timeoutMillis = 0;
  if (deadline != kNoWait && deadline > now() && pending_.empty()) {
    timeoutMillis = inputTimeoutMillis();
    if (deadline != kNoDeadline) {
      const auto untilDeadlineMillis = static_cast<std::int64_t>(millisForTicks(deadline)) - millis();
      const int leftMillis = static_cast<int>(std::clamp<std::int64_t>(untilDeadlineMillis, 0, 60000));
      timeoutMillis = timeoutMillis < 0 ? leftMillis : std::min(timeoutMillis, leftMillis);
    }
  }
  readKeys(timeoutMillis);
  if (screen_ != nullptr) waitUntilFits(*screen_);
  while (!pending_.empty()) keys.push(pending_.take());
}

void TerminalDevice::present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) {
  screen_ = &screen;
  react();
  if (moment != Moment::Work) {
    if (stale(screen, hints) &&
        (moment == Moment::Wait || millis() - lastDrawMillis_ >= kPollDrawGapMillis)) {
      draw(screen, hints);
    }
    return;
  }
  if (!fits(screen)) {
    waitUntilFits(screen);
  } else if (millis() - lastDrawMillis_ < kProgressDrawGapMillis) {
    return;
  }
  // Reading keys now keeps an Esc apart from what follows it.
  readKeys(0);
  if (stale(screen, hints)) {
    draw(screen, hints);
  } else {
    lastDrawMillis_ = millis();
  }
}

void TerminalDevice::finish(const ScreenMemory& screen) {
  if (fits(screen) && stale(screen, DisplayHints{})) {
    try {
      draw(screen, DisplayHints{});
    } catch (const HostStop&) {
      // the terminal went away: nothing left to show
    }
  }
}

std::unique_ptr<Device> makeTerminalDevice(std::string& whyNot) {
  auto backend = std::make_unique<TerminalDevice>();
  if (!backend->open(whyNot)) return nullptr;
  return backend;
}

}  // namespace tesorivo
