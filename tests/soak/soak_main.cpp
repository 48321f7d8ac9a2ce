// The soak: whole sessions of the program on random key streams over the fixture books, each
// watched by the checked session's model, some of them run again through the executable.
//
//   tesorivo_soak [--sessions=N] [--seconds=S] [--seed=X] [--only=K] [--twin-every=K] [--show=N]
//                 [--executable=PATH] [--work=DIR] [--keep=DIR]
//
// Session K of a seed is the same whatever ran before it, so `--seed=X --only=K` replays one.
// The drive folders are made in WORK (a folder in /dev/shm by default). A failure prints the
// session, keeps its keys as a key script in KEEP (WORK/failures by default) and makes the exit
// status 1.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "book/account_file.hpp"
#include "hosts/files/posix_files.hpp"
#include "machine/drive.hpp"
#include "soak/checked_session.hpp"
#include "support/test_support.hpp"

namespace {

using namespace tesorivo;
using namespace tesorivo::soak;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int sessions = 300;
  double seconds = 60;
  std::uint64_t seed = 0;
  bool seeded = false;
  int only = -1;
  int twinEvery = 10;  // every Kth session is run through the executable as well; 0: none
  int show = 0;        // print the last screens of the first N sessions
  std::string executable;
  fs::path work;
  fs::path keep;
};

// ---------------------------------------------------------------------------------------------
// Random key streams

class Keys {
 public:
  explicit Keys(std::mt19937_64& rng) : rng_(rng) {}

  int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }

  void add(std::string_view text) {
    for (char c : text) keys.push_back(KeyText(1, c));
  }
  void digits(int count) {
    for (int i = 0; i < count; ++i) keys.push_back(KeyText(1, static_cast<char>('0' + below(10))));
  }

  // One token, weighted towards what moves a session on: digits, the command letters, OK, Enter
  // and Esc; accented letters, control and function keys mixed in.
  void token() {
    static constexpr std::uint8_t kExtended[] = {key::kUp,      key::kDown, key::kLeft,     key::kRight,
                                                 key::kHome,    key::kEnd,  key::kPageUp,   key::kPageDown,
                                                 key::kIns,     key::kDel,  key::kCtrlLeft, key::kCtrlRight,
                                                 key::kCtrlEnd, key::kF1,   key::kF1 + 4,   key::kF10};
    static constexpr char kPunctuation[] = {'.', '-', ',', '"', ' ', '%', '&', '+', '!', '#'};
    const int roll = below(1000);
    if (roll < 230) return digits(1);
    if (roll < 290) return add("S");
    if (roll < 330) return add("I");
    if (roll < 370) return add("M");
    if (roll < 400) return add("E");
    if (roll < 430) return add("OK");
    if (roll < 440) return add(chance(50) ? "VIA" : "VAI");
    if (roll < 610) return add("\r");
    if (roll < 616) return add("\x1b");
    if (roll < 636) return add("N");
    if (roll < 736) {
      // A whole record command: two digits, a letter, Enter.
      const int number = 1 + below(52);
      static constexpr char kLetters[] = {'S', 'S', 'I', 'M', 'M', 'E'};
      add(std::string(1, static_cast<char>('0' + number / 10)) + static_cast<char>('0' + number % 10) +
          kLetters[below(6)] + "\r");
      return;
    }
    if (roll < 776) {
      // A number answer.
      digits(1 + below(7));
      if (chance(30)) {
        add(".");
        digits(1 + below(3));
      }
      add("\r");
      return;
    }
    if (roll < 806) return add(std::string(1, static_cast<char>('a' + below(26))));
    if (roll < 826) return add(std::string(1, static_cast<char>('A' + below(26))));
    if (roll < 846) return keys.push_back(KeyText(1, static_cast<char>(128 + below(128))));
    if (roll < 876) return keys.push_back(KeyText(1, kPunctuation[below(10)]));
    if (roll < 886) return add("\b");
    if (roll < 891) return add("\t");
    if (roll < 901) {
      // A control character other than Ctrl+C, Backspace, Tab and Enter.
      char c = 0;
      do {
        c = static_cast<char>(1 + below(31));
      } while (c == 3 || c == 8 || c == 9 || c == 13 || c == 10);
      return keys.push_back(KeyText(1, c));
    }
    if (roll < 903) return add("\x03");
    if (roll < 953) return keys.push_back(key::extended(kExtended[below(16)]));
    // The exit question, mostly answered no.
    add(chance(15) ? "\x1bS" : "\x1bN");
  }

  std::vector<KeyText> keys;

 private:
  std::mt19937_64& rng_;
};

Session makeSession(std::uint64_t seed, int index, bool& twin, int twinEvery) {
  std::mt19937_64 rng(seed * 1000003u + static_cast<std::uint64_t>(index));
  Keys keys(rng);
  Session session;
  session.fixture = kFixtures[index % kFixtureCount];
  // Most sessions get through the start-up at once; the rest type anything from the first key.
  if (keys.chance(85)) {
    keys.add("  ");
    keys.digits(1 + keys.below(4));
    keys.add("\r");
    if (keys.chance(20)) keys.add("-");
    keys.digits(1 + keys.below(8));
    keys.add("\r");
  }
  const int length = 20 + keys.below(keys.chance(20) ? 1200 : 300);
  while (static_cast<int>(keys.keys.size()) < length) keys.token();
  session.keys = std::move(keys.keys);

  twin = twinEvery > 0 && index % twinEvery == twinEvery - 1;
  // The executable has no keys at polls and no failing disk: its twins let every chart run whole
  // and every save succeed. The others: half are impatient at the charts, one in eight fails a save.
  if (!twin) {
    if (keys.chance(50)) session.escAtPoll = 1 + keys.below(4000);
    if (keys.chance(12)) {
      constexpr FileError kErrors[] = {FileError::NoSpace, FileError::Other, FileError::Denied,
                                       FileError::ReadOnly, FileError::NoSpace};
      session.fault.call = static_cast<SaveFault::Call>(1 + keys.below(3));
      session.fault.nth = 1 + keys.below(3);
      session.fault.error = kErrors[keys.below(5)];
    }
    // Half of them in euros (the twins, in lire, need no setting).
    if (keys.chance(50)) session.currency = Currency::Euro;
  }
  return session;
}

// ---------------------------------------------------------------------------------------------
// The executable

struct Run {
  int status = -1;  // -1: ended by a signal
  int signal = 0;
  std::string standardError;
};

// Runs the executable; when `stopWith` is a signal, sends it after `delay`.
Run runExecutable(const std::string& executable, const std::vector<std::string>& arguments,
                  const fs::path& scratch, int stopWith = 0, std::chrono::microseconds delay = {}) {
  const fs::path errPath = scratch / "stderr.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(executable.c_str(), argv.data());
    _exit(127);
  }
  Run run;
  if (stopWith != 0) {
    std::this_thread::sleep_for(delay);
    ::kill(child, stopWith);
  }
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(120);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (Clock::now() > limit) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      run.standardError = "[soak: killed after 120 s]\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  std::ifstream in(errPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.standardError += text.str();
  return run;
}

struct Figures {
  int sessions = 0;
  std::map<int, int> statuses;
  int fixtures[kFixtureCount] = {};
  long keys = 0;
  long commands = 0;
  long saves = 0;
  long polls = 0;
  int breaks = 0;
  int failedSaves = 0;
  int wholeCharts = 0;  // sessions whose charts ran to their end
  int twins = 0;
  int staleCopiesRemoved = 0;
  int refusedSecondRuns = 0;
  int signalled = 0;
  std::map<std::string, int> signalEndings;
  int failures = 0;
};

// The same session through the executable, on a drive folder of its own: the same status, file and
// last screen; a stale copy beside the book goes at start-up; sometimes first a run refused
// because the drive is held, sometimes a second run stopped by a signal.
std::string runTwin(const Options& options, const Session& session, const Outcome& inProcess, int index,
                    Figures& figures) {
  const fs::path base = options.work / ("twin-" + std::to_string(::getpid()));
  const fs::path drive = base / "C";
  const fs::path folder = drive / "QUIRVAL";
  const fs::path file = folder / "QUIRVAL.NLS";
  std::error_code ec;
  fs::remove_all(base, ec);
  fs::create_directories(folder);
  test::writeFile(file, fixtureBytes(session.fixture));
  const std::string stale = "QUIRVAL.NLS.tesorivo-999999-SOAK" + std::to_string(index % 100) + ".tmp";
  test::writeFile(folder / stale, "half a book");
  const fs::path keys = base / "keys.txt";
  test::writeFile(keys, keyScriptOf(session.keys));
  const fs::path dump = base / "dump.txt";
  const std::vector<std::string> arguments = {"--display=headless", "--drive-c=" + drive.string(),
                                              "--keys=" + keys.string(), "--text-dump=" + dump.string()};
  ++figures.twins;

  if (figures.twins % 5 == 1) {
    // Another run holds the drive: refused before anything is shown, the book untouched.
    PosixFiles files;
    DriveC holder(drive.string(), files);
    if (holder.claim(kDataPath).outcome != DriveC::Claiming::Outcome::Claimed)
      return "the soak could not claim the twin's drive";
    const Run refused = runExecutable(options.executable, arguments, base);
    if (refused.status != 2)
      return "a second run on a held drive ended with " + std::to_string(refused.status);
    const std::string named = "is open in another Tesorivo (process " + std::to_string(::getpid()) + ")";
    if (refused.standardError.find(named) == std::string::npos)
      return "a second run on a held drive said: " + refused.standardError;
    if (fs::exists(dump)) return "a second run on a held drive showed a screen";
    if (test::readFile(file) != fixtureBytes(session.fixture))
      return "a second run on a held drive changed the book";
    if (!fs::exists(folder / stale)) return "a second run on a held drive removed a copy";
    ++figures.refusedSecondRuns;
  }

  const Clock::time_point began = Clock::now();
  const Run run = runExecutable(options.executable, arguments, base);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
  if (run.status != inProcess.status) {
    return "the executable ended with " + std::to_string(run.status) + " (signal " +
           std::to_string(run.signal) + "), in the process " + std::to_string(inProcess.status) + ": " +
           run.standardError;
  }
  if (test::readFile(file) != inProcess.finalFile) return "the executable left another file than the process";
  if (test::readFile(dump) != inProcess.endDump)
    return "the executable's last screen differs from the process's";
  // The book, nothing else: no copy, and nothing of the run's claim.
  if (test::folderNames(folder) != std::vector<std::string>{"QUIRVAL.NLS"})
    return "the executable left something beside the book";
  ++figures.staleCopiesRemoved;

  if (figures.twins % 3 == 0) {
    // Stopped from outside at a random moment: a signal it restores the terminal for ends it with
    // 4; SIGKILL ends it there and then. Either way the file is a book the session saved, whole.
    const int kSignals[] = {SIGTERM, SIGINT,  SIGHUP, SIGUSR1,  SIGUSR2,
                            SIGALRM, SIGPIPE, SIGIO,  SIGRTMIN, SIGKILL};
    std::mt19937_64 rng(options.seed * 7919u + static_cast<std::uint64_t>(index));
    const int stop = kSignals[rng() % std::size(kSignals)];
    // Any moment of the run, from its start to its end.
    const auto delay = std::chrono::microseconds(rng() % static_cast<std::uint64_t>(took.count() + 1));
    test::writeFile(file, fixtureBytes(session.fixture));
    fs::remove(dump, ec);
    const Run stopped = runExecutable(options.executable, arguments, base, stop, delay);
    ++figures.signalled;
    std::string ending;
    if (stopped.signal == SIGKILL && stop == SIGKILL) {
      ending = "killed";
    } else if (stopped.signal == stop) {
      // Before the host takes the signals, the default ends the process; nothing is shown or
      // saved yet.
      if (test::readFile(file) != fixtureBytes(session.fixture))
        return "a signal before start-up changed the book";
      ending = "ended before taking the signals";
    } else if (stopped.status == 4) {
      ending = "status 4";
    } else if (stopped.status == inProcess.status) {
      ending = "ended first";
    } else {
      return "signal " + std::to_string(stop) + " ended the run with " + std::to_string(stopped.status) +
             " (signal " + std::to_string(stopped.signal) + "): " + stopped.standardError;
    }
    ++figures.signalEndings[ending];
    const std::string after = test::readFile(file);
    bool known = after == fixtureBytes(session.fixture);
    for (const std::string& saved : inProcess.savedFiles) known = known || after == saved;
    if (!known)
      return "after signal " + std::to_string(stop) + " the file is none of the books the session saved";
    // The next start-up removes whatever copy the stop left.
    const Run next =
        runExecutable(options.executable, {"--display=headless", "--drive-c=" + drive.string()}, base);
    if (next.status != 3)
      return "the run after a stop ended with " + std::to_string(next.status) + ": " + next.standardError;
    if (test::folderNames(folder) != std::vector<std::string>{"QUIRVAL.NLS"})
      return "a stopped save's copy outlived the next start-up";
    if (test::readFile(file) != after) return "the run after a stop changed the book";
  }
  return {};
}

void keepFailure(const Options& options, const Session& session, int index, const std::string& failure) {
  const fs::path dir = options.keep.empty() ? options.work / "failures" : options.keep;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string name = "session-" + std::to_string(options.seed) + "-" + std::to_string(index);
  test::writeFile(dir / (name + ".keys"), keyScriptOf(session.keys) + "\n");
  std::ostringstream about;
  about << "fixture " << fixtureName(session.fixture) << "\nEsc at poll " << session.escAtPoll
        << "\nfault call " << static_cast<int>(session.fault.call) << " nth " << session.fault.nth
        << " error " << static_cast<int>(session.fault.error) << "\n"
        << failure << "\nreplay: tesorivo_soak --seed=" << options.seed << " --only=" << index << "\n";
  test::writeFile(dir / (name + ".txt"), about.str());
  std::fprintf(stderr, "soak: kept in %s/%s.keys and .txt\n", dir.c_str(), name.c_str());
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const std::string value(eq == std::string_view::npos ? std::string_view() : arg.substr(eq + 1));
    if (name == "--sessions") {
      options.sessions = std::atoi(value.c_str());
    } else if (name == "--seconds") {
      options.seconds = std::atof(value.c_str());
    } else if (name == "--seed") {
      options.seed = std::strtoull(value.c_str(), nullptr, 10);
      options.seeded = true;
    } else if (name == "--only") {
      options.only = std::atoi(value.c_str());
    } else if (name == "--twin-every") {
      options.twinEvery = std::atoi(value.c_str());
    } else if (name == "--show") {
      options.show = std::atoi(value.c_str());
    } else if (name == "--executable") {
      options.executable = value;
    } else if (name == "--work") {
      options.work = value;
    } else if (name == "--keep") {
      options.keep = value;
    } else {
      std::fprintf(stderr, "soak: unknown option %s\n", argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
#ifdef TESORIVO_EXE
  options.executable = TESORIVO_EXE;
#endif
  if (!parse(argc, argv, options)) return 2;
  if (!options.seeded) {
    options.seed =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007u;
  }
  if (options.work.empty()) {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    options.work = base / ("tesorivo-soak-" + std::to_string(::getpid()));
  }
  if (options.executable.empty()) options.twinEvery = 0;
  // The twins run in lire whatever currency the user chose once: their settings folder is one no
  // run makes.
  ::setenv("XDG_CONFIG_HOME", (options.work / "config").c_str(), 1);

  const Clock::time_point start = Clock::now();
  Figures figures;
  const int first = options.only >= 0 ? options.only : 0;
  const int end = options.only >= 0 ? options.only + 1 : options.sessions;
  for (int index = first; index < end; ++index) {
    if (options.only < 0 && std::chrono::duration<double>(Clock::now() - start).count() > options.seconds)
      break;
    bool twin = false;
    const Session session = makeSession(options.seed, index, twin, options.twinEvery);
    Outcome outcome = runSession(session);
    std::string failure = outcome.failure;
    if (failure.empty() && twin) failure = runTwin(options, session, outcome, index, figures);

    ++figures.sessions;
    ++figures.statuses[outcome.status];
    ++figures.fixtures[static_cast<int>(session.fixture)];
    figures.keys += static_cast<long>(session.keys.size());
    figures.commands += outcome.commands;
    figures.saves += static_cast<long>(outcome.savedFiles.size());
    figures.polls += outcome.polls;
    figures.breaks += outcome.broke ? 1 : 0;
    figures.failedSaves += outcome.fatalReport ? 1 : 0;
    figures.wholeCharts += session.escAtPoll == 0 && outcome.polls > 0 ? 1 : 0;
    if (index - first < options.show) {
      std::printf("soak: session %d on the %s book, %zu keys, status %d, %d commands, %zu saves:\n", index,
                  std::string(fixtureName(session.fixture)).c_str(), session.keys.size(), outcome.status,
                  outcome.commands, outcome.savedFiles.size());
      for (const std::string& row : outcome.endScreen) {
        if (!row.empty()) std::printf("  |%s\n", row.c_str());
      }
    }
    if (!failure.empty()) {
      ++figures.failures;
      std::fprintf(stderr, "soak: session %d (seed %llu) on the %s book FAILED: %s\n", index,
                   static_cast<unsigned long long>(options.seed),
                   std::string(fixtureName(session.fixture)).c_str(), failure.c_str());
      keepFailure(options, session, index, failure);
    }
  }
  std::error_code ec;
  fs::remove_all(options.work / ("twin-" + std::to_string(::getpid())), ec);
  if (figures.failures == 0 || !options.keep.empty()) fs::remove_all(options.work, ec);

  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::string statuses;
  for (const auto& [status, count] : figures.statuses)
    statuses += " " + std::to_string(status) + ":" + std::to_string(count);
  std::string endings;
  for (const auto& [ending, count] : figures.signalEndings)
    endings += ", " + ending + " " + std::to_string(count);
  std::printf(
      "soak: seed %llu: %d sessions in %.1f s (sample %d, empty %d, 51 records %d, extremes %d), %ld keys, "
      "%ld record commands, %ld saves, %d whole charts, %ld polls; statuses%s; %d breaks, %d failed saves "
      "reported; %d through the executable (%d stale copies removed, %d second runs refused, %d stopped by a "
      "signal%s); %d failures\n",
      static_cast<unsigned long long>(options.seed), figures.sessions, seconds, figures.fixtures[0],
      figures.fixtures[1], figures.fixtures[2], figures.fixtures[3], figures.keys, figures.commands,
      figures.saves, figures.wholeCharts, figures.polls, statuses.c_str(), figures.breaks,
      figures.failedSaves, figures.twins, figures.staleCopiesRemoved, figures.refusedSecondRuns,
      figures.signalled, endings.c_str(), figures.failures);
  return figures.failures == 0 ? 0 : 1;
}
