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
#include "hosts/terminal/image_escapes.hpp"
#include "hosts/terminal/terminal.hpp"
#include "hosts/terminal/terminal_input.hpp"

namespace tesorivo {

namespace {

// Alternate screen, cursor hidden, blinking underline cursor shape, no autowrap, cleared.
constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[3 q\x1b[?7l\x1b[0m\x1b[2J";
constexpr std::string_view kLeaveSequence = "\x1b[?7h\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";
// Sixel images leave the cursor beside them, not below, so that one at the foot scrolls nothing.
constexpr std::string_view kSixelEnter = "\x1b[?8452h";
constexpr std::string_view kSixelLeave = "\x1b[?8452l";
constexpr std::string_view kClearImages = "\x1b[0m\x1b[2J";
constexpr std::int64_t kPollDrawGapMillis = 33;      // a polling program is shown about 30 times a second
constexpr std::int64_t kProgressDrawGapMillis = 50;  // a busy one 20 times: terminals are often remote
// Images cost far more than characters: a busy program's picture goes out ten times a second.
constexpr std::int64_t kPixelDrawGapMillis = 100;
// The terminal's answers at the start: a terminal that answers nothing costs no more than a blink.
constexpr int kAnswerWaitMillis = 200;
constexpr std::size_t kLeaveCapacity = 16384;

// Everything a signal handler touches; one terminal backend runs at a time. The ways in and out are
// built outside the handlers, each in a buffer of its own: the handler reads the one the index names.
struct TerminalState {
  termios saved{};
  termios raw{};
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  char enter[64] = {};
  volatile sig_atomic_t enterLength = 0;
  char leave[2][kLeaveCapacity] = {};
  volatile sig_atomic_t leaveLength[2] = {0, 0};
  volatile sig_atomic_t leaveIndex = 0;
};
TerminalState gTerminal;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction gPreviousCrash[std::size(kCrashSignals)];
struct sigaction gPreviousOther[3];  // SIGWINCH, SIGTSTP, SIGCONT

void writeRaw(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

// What takes the terminal over and what gives it back; not from a signal handler.
void setWaysInAndOut(std::string_view extraIn, std::string_view extraOut) {
  std::string in(kEnterSequence);
  in += extraIn;
  std::string out(extraOut);
  out += kLeaveSequence;
  if (in.size() > sizeof gTerminal.enter || out.size() > kLeaveCapacity) return;
  std::copy(in.begin(), in.end(), gTerminal.enter);
  gTerminal.enterLength = static_cast<sig_atomic_t>(in.size());
  const int next = 1 - gTerminal.leaveIndex;
  std::copy(out.begin(), out.end(), gTerminal.leave[next]);
  gTerminal.leaveLength[next] = static_cast<sig_atomic_t>(out.size());
  gTerminal.leaveIndex = next;
}

// Safe in a signal handler: write and tcsetattr only.
void leaveTerminal(int when) {
  if (gTerminal.active == 0) return;
  gTerminal.active = 0;
  const int index = gTerminal.leaveIndex;
  writeRaw(std::string_view(gTerminal.leave[index], static_cast<std::size_t>(gTerminal.leaveLength[index])));
  tcsetattr(STDIN_FILENO, when, &gTerminal.saved);
}

void enterTerminal() {
  tcsetattr(STDIN_FILENO, TCSANOW, &gTerminal.raw);
  writeRaw(std::string_view(gTerminal.enter, static_cast<std::size_t>(gTerminal.enterLength)));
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

namespace {

// The terminal's own keys (Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+V) reach the program as PC keys.
termios rawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void installHandlers() {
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
}

}  // namespace

bool TerminalDevice::open(const TerminalOptions& options, std::string& whyNot) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    whyNot = tr("standard input and output are not both a terminal");
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &gTerminal.saved) != 0) {
    whyNot = fill(tr("cannot read the terminal's modes: {1}"), {std::strerror(errno)});
    return false;
  }
  gTerminal.raw = rawModes(gTerminal.saved);
  gTerminal.resized = 0;
  gTerminal.resumed = 0;
  setWaysInAndOut({}, {});
  installHandlers();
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
  try {
    choosePixels(options);
    // What was typed before the program started is all there now: take it whole, so that it counts
    // as typed before the first pause and a lone Esc among it is not held back.
    readInput(0);
    decodeInput(true);
  } catch (const HostStop& stop) {
    stoppedEarly_ = stop.exitStatus;  // a signal, or the terminal gone: the first call says so
  }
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
  if (cellNoteDue_) {
    complain(
        tr("the terminal did not tell the size of its character cells in pixels, so they were taken "
           "to be 8 x 16; --terminal-pixels=symbols draws the screen in characters instead"));
  }
}

// Asks the terminal what the environment leaves open, in one round: what it draws, the pixels of its
// text area and, for sixel, its colour registers and largest image.
void TerminalDevice::choosePixels(const TerminalOptions& options) {
  const PixelVerdict verdict = judgeEnvironment(options.pixels, currentTerminalEnvironment());
  if (verdict.sure && verdict.mode == PixelMode::Symbols) return;
  const bool pixelFields = areaWidthPixels_ > 0 && areaHeightPixels_ > 0;
  const bool maySixel = !verdict.sure || verdict.mode == PixelMode::Sixel;
  send(terminalQuestions(!verdict.sure, !pixelFields, maySixel ? terminalRows_ : 0));
  awaitAnswers(kAnswerWaitMillis);
  mode_ = chooseMode(verdict, answers_);
  if (maySixel && mode_ != PixelMode::Sixel) send(std::string(kSixelLeave));  // the test's, given back
  if (mode_ == PixelMode::Symbols) return;
  keepLastRow_ =
      mode_ == PixelMode::Sixel && terminalRows_ > 1 && sixelScrollsAtTheFoot(answers_, terminalRows_);
  askedTextArea_ = !pixelFields && answers_.textAreaWidthPixels > 0;
  cell_ = pixelFields ? cellPixelsOf(terminalColumns_, terminalRows_, areaWidthPixels_, areaHeightPixels_)
                      : cellPixelsOf(terminalColumns_, terminalRows_, answers_.textAreaWidthPixels,
                                     answers_.textAreaHeightPixels);
  cellNoteDue_ = cell_.assumed;
  startPixels();
}

void TerminalDevice::awaitAnswers(int limitMillis) {
  const std::int64_t until = millis() + limitMillis;
  for (std::int64_t left = limitMillis; !answers_.deviceAttributes && left > 0; left = until - millis()) {
    readInput(static_cast<int>(left));
    if (stop_signals::requested()) throw HostStop{ExitStatus::Stopped};
  }
}

void TerminalDevice::startPixels() {
  picture_ = std::make_unique<PixelPicture>(mode_);
  // Without an answer, the 256 of most sixel terminals.
  const int registers = answers_.colourRegisters > 0 ? answers_.colourRegisters : 256;
  picture_->setSixelLimits(registers, answers_.sixelMaxWidth, answers_.sixelMaxHeight);
  const bool sixel = mode_ == PixelMode::Sixel;
  std::string out(kClearImages);
  if (sixel) out += kSixelLeave;
  setWaysInAndOut(sixel ? kSixelEnter : std::string_view{}, out);
  frame_.pixels.reserve(static_cast<std::size_t>(kPixelWidth) * kPixelHeight);
  clearNeeded_ = true;
}

// The ways out delete every kitty image the picture may have placed.
void TerminalDevice::noteKittyIds() {
  if (picture_ == nullptr || picture_->kittyIdsUsed() <= kittyIdsInLeave_) return;
  kittyIdsInLeave_ = picture_->kittyIdsUsed();
  std::string out;
  for (int id = 0; id < kittyIdsInLeave_; ++id)
    appendKittyDelete(kFirstKittyImageId + static_cast<std::uint32_t>(id), out);
  out += kClearImages;
  setWaysInAndOut({}, out);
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
    areaWidthPixels_ = size.ws_xpixel;
    areaHeightPixels_ = size.ws_ypixel;
  } else {
    // A terminal that cannot tell its size is taken to be large enough.
    terminalRows_ = kMaxRows;
    terminalColumns_ = kColumns;
    areaWidthPixels_ = 0;
    areaHeightPixels_ = 0;
  }
  if (picture_ == nullptr) return;
  // A cell of known pixels keeps them until the terminal says otherwise.
  const CellPixels cell = cellPixelsOf(terminalColumns_, terminalRows_, areaWidthPixels_, areaHeightPixels_);
  if (!cell.assumed) {
    cell_ = cell;
  } else if (askedTextArea_) {
    send("\x1b[14t");  // the answer refits the picture when it comes
  }
}

void TerminalDevice::takeReport(const TerminalReport& report) {
  noteReport(report, answers_);
  if (report.kind != TerminalReport::TextAreaPixels || picture_ == nullptr || areaWidthPixels_ > 0) return;
  const CellPixels cell =
      cellPixelsOf(terminalColumns_, terminalRows_, report.widthPixels, report.heightPixels);
  if (cell.assumed || cell == cell_) return;
  cell_ = cell;
  clearNeeded_ = true;
}

CellGrid TerminalDevice::cellGrid() const {
  const int rows = keepLastRow_ && terminalRows_ > 1 ? terminalRows_ - 1 : terminalRows_;
  return {terminalColumns_, rows, cell_.width, cell_.height};
}

void TerminalDevice::react() {
  if (stoppedEarly_) throw HostStop{*stoppedEarly_};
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
    if (step.status == InputStep::Report) takeReport(step.report);
    used += step.consumed;
  }
  input_.erase(0, used);
}

int TerminalDevice::inputTimeoutMillis() const {
  if (input_.empty()) return -1;
  return static_cast<int>(pendingInputWaitLeft(inputArrivedMillis_, millis(), escapeDelayMillis_));
}

bool TerminalDevice::fits(const ScreenMemory& screen) const {
  return picture_ != nullptr || (terminalColumns_ >= kColumns && terminalRows_ >= screen.rows());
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
    auto atMost = [&](int millis) {
      timeoutMillis = timeoutMillis < 0 ? millis : std::min(timeoutMillis, millis);
    };
    if (deadline != kNoDeadline) {
      const auto untilDeadlineMillis = static_cast<std::int64_t>(millisForTicks(deadline)) - millis();
      atMost(static_cast<int>(std::clamp<std::int64_t>(untilDeadlineMillis, 0, 60000)));
    }
    // The terminal blinks its characters itself; a picture's blinks are sent from here.
    if (const int untilChange = untilPixelsChangeMillis(); untilChange >= 0) atMost(untilChange);
  }
  readKeys(timeoutMillis);
  if (screen_ != nullptr) waitUntilFits(*screen_);
  while (!pending_.empty()) keys.push(pending_.take());
}

void TerminalDevice::present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) {
  screen_ = &screen;
  hints_ = hints;
  react();
  if (picture_ != nullptr) {
    presentPixels(screen, hints, moment);
    return;
  }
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
  const DisplayHints none{};
  const bool due =
      picture_ != nullptr ? pixelsStale(screen, none, millis()) : fits(screen) && stale(screen, none);
  if (!due) return;
  try {
    if (picture_ != nullptr) {
      drawPixels(screen, none);
    } else {
      draw(screen, none);
    }
  } catch (const HostStop&) {
    // the terminal went away: nothing left to show
  }
}

bool TerminalDevice::pixelsStale(const ScreenMemory& screen, const DisplayHints& hints,
                                 std::int64_t atMillis) {
  return clearNeeded_ || screen.setup() != drawnSetup_ ||
         clock_.wanted(screen, hints, static_cast<std::uint64_t>(atMillis)) != drawnFrame_;
}

int TerminalDevice::untilPixelsChangeMillis() {
  if (picture_ == nullptr || screen_ == nullptr) return -1;
  const std::int64_t atMillis = millis();
  if (pixelsStale(*screen_, hints_, atMillis))
    return static_cast<int>(std::max<std::int64_t>(0, lastDrawMillis_ + kPixelDrawGapMillis - atMillis));
  if (!clock_.animated(hints_)) return -1;
  const auto at = static_cast<std::uint64_t>(atMillis);
  return static_cast<int>(nextBlinkMillis(at) - at);
}

void TerminalDevice::presentPixels(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) {
  if (moment == Moment::Wait) {
    if (pixelsStale(screen, hints, millis())) drawPixels(screen, hints);
    return;
  }
  if (millis() - lastDrawMillis_ < kPixelDrawGapMillis) return;
  // Reading keys now keeps an Esc apart from what follows it.
  if (moment == Moment::Work) readKeys(0);
  if (pixelsStale(screen, hints, millis())) {
    drawPixels(screen, hints);
  } else {
    lastDrawMillis_ = millis();
  }
}

void TerminalDevice::drawPixels(const ScreenMemory& screen, const DisplayHints& hints) {
  const std::int64_t atMillis = millis();
  const ShownFrame state = clock_.wanted(screen, hints, static_cast<std::uint64_t>(atMillis));
  renderFrame(screen, frame_, state.blinkHidden);
  markCursor(frame_, screen, state);
  out_.clear();
  out_ += "\x1b[?2026h";  // one update at a time where the terminal can
  const bool cleared = clearNeeded_ || screen.setup() != drawnSetup_;
  if (cleared) {
    out_ += "\x1b[0;40m\x1b[2J";
    picture_->forget();
    clearNeeded_ = false;
  }
  const std::size_t images = out_.size();
  picture_->show(frame_, screen.isGraphics(), cellGrid(), out_);
  // A phase that changes no pixel (a blink whose blinking cells are all blank) sends nothing.
  const bool changed = cleared || out_.size() > images;
  out_ += "\x1b[?2026l";
  if (changed) send(out_);
  noteKittyIds();
  drawnFrame_ = state;
  drawnSetup_ = screen.setup();
  lastDrawMillis_ = atMillis;
}

std::unique_ptr<Device> makeTerminalDevice(const TerminalOptions& options, std::string& whyNot) {
  auto backend = std::make_unique<TerminalDevice>();
  if (!backend->open(options, whyNot)) return nullptr;
  return backend;
}

}  // namespace tesorivo
