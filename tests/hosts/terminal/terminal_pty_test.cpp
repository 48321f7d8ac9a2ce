// The terminal host run over a pseudo-terminal of 80x24, the size terminals and SSH sessions open
// with, by a test that answers the host's questions as a sixel terminal (xterm -ti vt340), a kitty
// terminal or a terminal that answers nothing would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "hosts/terminal/image_escapes.hpp"
#include "hosts/terminal/pixel_picture.hpp"
#include "support/host_support.hpp"

namespace tesorivo {
namespace {

using Clock = std::chrono::steady_clock;

enum class Answers { Sixel, Kitty, Silent };

// The clearing every picture starts from, and one update of the screen.
constexpr std::string_view kClear = "\x1b[0;40m\x1b[2J";
constexpr std::string_view kUpdateEnd = "\x1b[?2026l";
constexpr std::string_view kTooSmall = "the terminal is too small";

int count(std::string_view text, std::string_view what, std::size_t from = 0) {
  int n = 0;
  for (std::size_t at = text.find(what, from); at != std::string_view::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

class PtyRun {
 public:
  struct Setup {
    Answers answers = Answers::Sixel;
    bool pixelFields = true;      // TIOCGWINSZ gives the text area's 800x480 pixels
    bool answersTextArea = true;  // CSI 14 t is answered (with 800x480)
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  };

  explicit PtyRun(const Setup& setup) : setup_(setup), folder_("pty") {
    folder_.write("C/QUIRVAL/QUIRVAL.NLS",
                  test::readFile(std::string(TESORIVO_SOURCE_DIR) + "/data/QUIRVAL.NLS"));
    std::vector<std::string> args = {TESORIVO_EXE, "--display=terminal",
                                     "--drive-c=" + (folder_.path() / "C").string()};
    args.insert(args.end(), setup.arguments.begin(), setup.arguments.end());
    std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                    "HOME=" + folder_.path().string()};
    env.insert(env.end(), setup.environment.begin(), setup.environment.end());
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    winsize size{24, 80, static_cast<unsigned short>(setup.pixelFields ? 800 : 0),
                 static_cast<unsigned short>(setup.pixelFields ? 480 : 0)};
    int told[2];
    if (pipe(told) != 0) return;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) sessionLeader(told[1], argv.data(), envp.data());
    ::close(told[1]);
    if (::read(told[0], &program_, sizeof program_) != sizeof program_) program_ = -1;
    ::close(told[0]);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    tcgetattr(slave_, &modesBefore_);
  }

  ~PtyRun() {
    if (pid_ > 0 && status_ < 0) {
      if (program_ > 0) kill(program_, SIGKILL);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }

  const std::string& output() const { return output_; }

  // Reads what the program writes, answering its questions, until `done` holds or the seconds pass.
  bool readUntil(const std::function<bool(const std::string&)>& done, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done(output_)) {
      if (Clock::now() >= until) return false;
      pump(50);
    }
    return true;
  }
  bool readFor(double seconds) {
    return readUntil([](const std::string&) { return false; }, seconds) || true;
  }
  bool waitFor(std::string_view text, double seconds, std::size_t from = 0) {
    return readUntil([&](const std::string& out) { return out.find(text, from) != std::string::npos; },
                     seconds);
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void signal(int number) { kill(program_, number); }
  // A new size, as a terminal's window resized: the program gets SIGWINCH.
  void resize(unsigned short columns, unsigned short rows, unsigned short width, unsigned short height) {
    const winsize size{rows, columns, width, height};
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // The exit status, reading on meanwhile; -1 when it did not end within the seconds.
  int exitStatus(double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
      pump(20);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pump(0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
    }
    return -1;
  }
  bool stoppedWithin(double seconds) {
    const std::string stat = "/proc/" + std::to_string(program_) + "/stat";
    return readUntil(
        [&](const std::string&) {
          const std::string line = test::readFile(stat);
          const std::size_t paren = line.rfind(')');
          return paren != std::string::npos && line.substr(paren + 2, 1) == "T";
        },
        seconds);
  }

  bool modesRestored() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_iflag == modesBefore_.c_iflag && now.c_oflag == modesBefore_.c_oflag &&
           now.c_cflag == modesBefore_.c_cflag && now.c_lflag == modesBefore_.c_lflag;
  }

 private:
  // The pty's session leader, as a shell with job control is: the program in a process group of its
  // own in the foreground, so that it can stop itself (an orphaned group cannot), and its status
  // passed on as the leader's.
  [[noreturn]] static void sessionLeader(int tell, char** argv, char** envp) {
    const pid_t program = fork();
    if (program == 0) {
      ::signal(SIGTTOU, SIG_IGN);
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpid());
      ::signal(SIGTTOU, SIG_DFL);
      execve(argv[0], argv, envp);
      _exit(127);
    }
    setpgid(program, program);
    if (::write(tell, &program, sizeof program) != sizeof program) _exit(126);
    int status = 0;
    while (waitpid(program, &status, WUNTRACED) == program && WIFSTOPPED(status)) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }

  void pump(int timeoutMillis) {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMillis) <= 0) return;
    char bytes[65536];
    for (;;) {
      const ssize_t n = ::read(master_, bytes, sizeof bytes);
      if (n <= 0) break;
      output_.append(bytes, static_cast<std::size_t>(n));
    }
    answer();
  }

  // Each question as the terminal of the setup answers it, in the order they were asked.
  void answer() {
    struct Question {
      std::string_view asked;
      std::string sixel, kitty;
    };
    const std::string textArea = setup_.answersTextArea ? "\x1b[4;480;800t" : "";
    const std::vector<Question> questions = {
        {"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", "", "\x1b_Gi=31;OK\x1b\\"},
        {"\x1b[14t", textArea, textArea},
        {"\x1b[?1;1;0S", "\x1b[?1;0;256S", ""},
        {"\x1b[?2;1;0S", "\x1b[?2;0;800;480S", ""},
        {"\x1b[6n", "\x1b[23;2R", "\x1b[24;2R"},  // xterm scrolled for the test image; kitty did not
        {"\x1b[c", "\x1b[?63;1;2;4;6;9;15;16;22;28c", "\x1b[?62;22c"},
    };
    for (;;) {
      const Question* first = nullptr;
      std::size_t at = std::string::npos;
      for (const Question& q : questions) {
        const std::size_t found = output_.find(q.asked, asked_);
        if (found < at) {
          at = found;
          first = &q;
        }
      }
      if (first == nullptr) return;
      asked_ = at + first->asked.size();
      const std::string& reply = setup_.answers == Answers::Sixel   ? first->sixel
                                 : setup_.answers == Answers::Kitty ? first->kitty
                                                                    : std::string();
      if (!reply.empty()) type(reply);
    }
  }

  Setup setup_;
  test::TempDir folder_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  pid_t program_ = -1;
  int status_ = -1;
  termios modesBefore_{};
  std::string output_;
  std::size_t asked_ = 0;
};

// The title's blinking "Premi un tasto.": a clearing for the logo, one for the title, then the
// blink's updates.
bool titleBlinks(const std::string& out) {
  const std::size_t title = out.find(kClear, out.find(kClear) + 1);
  return title != std::string::npos && count(out, kUpdateEnd, title) >= 3;
}

// Bytes a second while the title blinks, over two seconds.
double blinkBytesPerSecond(PtyRun& run) {
  const std::size_t from = run.output().size();
  const auto start = Clock::now();
  run.readFor(2.0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double rate = static_cast<double>(run.output().size() - from) / seconds;
  std::printf("  the blinking title: %.0f bytes a second\n", rate);
  return rate;
}

// Waits until the screen after `from` is drawn and still but for its blinks: an update of a few
// bytes (a blink, the cursor's), or none for half a second.
bool settled(PtyRun& run, std::size_t from) {
  std::size_t seen = run.output().size();
  auto quietSince = Clock::now();
  return run.readUntil(
      [&](const std::string& out) {
        if (out.size() != seen) {
          seen = out.size();
          quietSince = Clock::now();
        }
        const std::size_t last = out.rfind(kUpdateEnd);
        if (last == std::string::npos || last < from) return false;
        const std::size_t begin = out.rfind("\x1b[?2026h", last);
        const bool small = begin != std::string::npos && begin > from && last - begin < 8 * 1024;
        return small || Clock::now() - quietSince > std::chrono::milliseconds(500);
      },
      30);
}

// The bytes of the first update after a key.
std::size_t keyUpdateBytes(PtyRun& run, std::string_view key) {
  const std::size_t from = run.output().size();
  run.type(key);
  EXPECT_TRUE(run.waitFor(kUpdateEnd, 10, from));
  const std::size_t bytes = run.output().find(kUpdateEnd, from) + kUpdateEnd.size() - from;
  std::printf("  a typed key's update: %zu bytes\n", bytes);
  return bytes;
}

TEST(TerminalPty, ASixelTerminalGetsThePictureAt80x24WithoutTheSizeNotice) {
  PtyRun run({});
  ASSERT_TRUE(run.readUntil(titleBlinks, 30)) << run.output().size();
  const std::string& out = run.output();
  // The terminal's last row is kept (it gave no sign of keeping images there): 800x460, where the
  // 80x25 title fits smoothly in 613x460 from column 10.
  EXPECT_NE(out.find("\x1b[1;10H\x1bP0;1;0q\"1;1;620;460"), std::string::npos);
  EXPECT_EQ(out.find("\x1b_Ga=T"), std::string::npos);
  EXPECT_EQ(out.find(kTooSmall), std::string::npos);
  EXPECT_LT(blinkBytesPerSecond(run), 32 * 1024);
  // Past the title, a digit at the first question, then one on the main screen's command line
  // (the third picture cleared for: the 640x480 screen).
  std::size_t from = run.output().size();
  run.type("x");
  ASSERT_TRUE(settled(run, from));
  EXPECT_LT(keyUpdateBytes(run, "1"), 40u * 1024);
  run.type("00\r5000000\r");
  ASSERT_TRUE(run.readUntil([](const std::string& out) { return count(out, kClear) >= 3; }, 30));
  from = run.output().rfind(kClear);
  ASSERT_TRUE(settled(run, from));
  const std::size_t main = run.output().rfind(kClear);
  std::printf("  the whole main screen: %zu bytes\n", run.output().find(kUpdateEnd, main) - main);
  EXPECT_LT(keyUpdateBytes(run, "1"), 40u * 1024);

  run.signal(SIGTERM);
  EXPECT_EQ(run.exitStatus(10), 4);
  const std::string tail = run.output().substr(run.output().rfind(kUpdateEnd));
  EXPECT_NE(tail.find("\x1b[2J\x1b[?8452l\x1b[?7h"), std::string::npos);
  EXPECT_NE(tail.find("\x1b[?1049l"), std::string::npos);
  EXPECT_TRUE(run.modesRestored());
}

// A larger window: the picture fitted anew into 1000x580 (the last of 30 rows left out), 773x580
// from pixel 113, in cells from column 12.
TEST(TerminalPty, AResizeFitsThePictureAnew) {
  PtyRun run({});
  ASSERT_TRUE(run.readUntil(titleBlinks, 30));
  const std::size_t from = run.output().size();
  run.resize(100, 30, 1000, 600);
  // Cut at the terminal's largest image, 800x480 (24 rows), and the first 24 rows, whose blends are
  // more than its 256 registers, an image a row; the last row left out.
  ASSERT_TRUE(run.waitFor("\x1b[25;12H\x1bP0;1;0q\"1;1;780;100", 10, from));
  EXPECT_NE(run.output().find("\x1b[1;12H\x1bP0;1;0q\"1;1;780;20", from), std::string::npos);
  EXPECT_EQ(run.output().find("\x1b[30;", from), std::string::npos);
  EXPECT_NE(run.output().find(kClear, from), std::string::npos);
  EXPECT_EQ(run.output().find(kTooSmall), std::string::npos);
}

TEST(TerminalPty, AKittyTerminalGetsImagesItReplacesByTheirIds) {
  PtyRun run({Answers::Kitty, true, true, {}, {}});
  ASSERT_TRUE(run.readUntil(titleBlinks, 30)) << run.output().size();
  const std::string& out = run.output();
  // All 24 rows: kitty's images move no cursor.
  EXPECT_NE(out.find("\x1b[1;9H\x1b_Ga=T,f=100,i=" + std::to_string(kFirstKittyImageId) + ",p=1,q=2,C=1,"),
            std::string::npos);
  EXPECT_NE(out.find("\x1b[24;9H\x1b_Ga=T,f=100,i=" + std::to_string(kFirstKittyImageId + 23) + ","),
            std::string::npos);
  EXPECT_EQ(out.find("\x1bP0;1;0q\"1;1;6"), std::string::npos);
  EXPECT_EQ(out.find(kTooSmall), std::string::npos);
  EXPECT_LT(blinkBytesPerSecond(run), 32 * 1024);
  const std::size_t from = run.output().size();
  run.type("x");
  ASSERT_TRUE(settled(run, from));
  EXPECT_LT(keyUpdateBytes(run, "1"), 40u * 1024);

  // Suspended and resumed: the picture is drawn again, whole.
  run.signal(SIGTSTP);
  ASSERT_TRUE(run.stoppedWithin(10));
  const std::size_t resumed = run.output().size();
  run.signal(SIGCONT);
  ASSERT_TRUE(run.waitFor("i=" + std::to_string(kFirstKittyImageId + 23) + ",", 10, resumed));

  run.signal(SIGTERM);
  EXPECT_EQ(run.exitStatus(10), 4);
  std::string deletes;
  for (std::uint32_t id = 0; id < 24; ++id) appendKittyDelete(kFirstKittyImageId + id, deletes);
  EXPECT_NE(run.output().rfind(deletes + "\x1b[0m\x1b[2J\x1b[?7h"), std::string::npos);
  EXPECT_TRUE(run.modesRestored());
}

// A terminal that answers nothing is asked once, and then gets characters: the size notice.
TEST(TerminalPty, ATerminalThatAnswersNothingGetsCharacters) {
  PtyRun run({Answers::Silent, true, true, {}, {}});
  ASSERT_TRUE(run.waitFor(kTooSmall, 30));
  EXPECT_EQ(count(run.output(), "\x1b[c"), 1);
  EXPECT_EQ(run.output().find("\x1bP0;1;0q\"1;1;6"), std::string::npos);
  EXPECT_EQ(run.output().find("\x1b_Ga=T"), std::string::npos);
  run.type("\x03");  // Ctrl+C at the notice
  EXPECT_EQ(run.exitStatus(10), 4);
  EXPECT_TRUE(run.modesRestored());
}

// A signal while the host waits for the terminal's answers ends the run as any other would.
TEST(TerminalPty, ASignalWhileTheTerminalIsAskedEndsTheRun) {
  PtyRun run({Answers::Silent, true, true, {}, {}});
  ASSERT_TRUE(run.waitFor("\x1b[c", 30));
  run.signal(SIGTERM);
  EXPECT_EQ(run.exitStatus(10), 4);
  EXPECT_NE(run.output().rfind("\x1b[?1049l"), std::string::npos);
  EXPECT_TRUE(run.modesRestored());
}

// Symbols asked for: not a question, and what comes is what tmux gets, where nothing is asked.
TEST(TerminalPty, SymbolsAskedForAreTodaysCharacters) {
  PtyRun forced({Answers::Sixel, true, true, {"--terminal-pixels=symbols"}, {}});
  ASSERT_TRUE(forced.waitFor(kTooSmall, 30));
  PtyRun tmux({Answers::Sixel, true, true, {}, {"TMUX=/tmp/tmux-0/default,1,0"}});
  ASSERT_TRUE(tmux.waitFor(kTooSmall, 30));
  forced.readFor(0.3);
  tmux.readFor(0.3);
  EXPECT_EQ(forced.output().find("\x1b[c"), std::string::npos);
  EXPECT_EQ(forced.output(), tmux.output());
}

// No pixels in TIOCGWINSZ: the answer to CSI 14 t gives them; without that, 8x16 is assumed and
// said once, when the terminal is given back.
TEST(TerminalPty, WithoutPixelFieldsTheTextAreaIsAskedForElseEightBySixteenIsSaid) {
  PtyRun asked({Answers::Sixel, false, true, {}, {}});
  ASSERT_TRUE(asked.readUntil(titleBlinks, 30));
  EXPECT_NE(asked.output().find("\x1b[1;10H\x1bP0;1;0q\"1;1;620;460"), std::string::npos);

  PtyRun assumed({Answers::Sixel, false, false, {}, {}});
  ASSERT_TRUE(assumed.readUntil(titleBlinks, 30));
  // 23 rows of 16 pixels, 80 columns of 8: the title smoothly in 490x368, from column 10.
  EXPECT_NE(assumed.output().find("\x1b[1;10H\x1bP0;1;0q\"1;1;496;368"), std::string::npos);
  assumed.signal(SIGTERM);
  EXPECT_EQ(assumed.exitStatus(10), 4);
  const std::string& out = assumed.output();
  EXPECT_EQ(count(out, "8 x 16"), 1);
  EXPECT_GT(out.find("8 x 16"), out.rfind("\x1b[?1049l"));
}

}  // namespace
}  // namespace tesorivo
