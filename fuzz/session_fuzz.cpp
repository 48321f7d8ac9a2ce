// The whole program in the process over arbitrary key streams, on the fixture books. Every session
// is watched by the model of tests/soak/checked_session.hpp: each command changes the book only as
// it may, the file is written exactly by insertions and modifications, and afterwards it loads as
// the book last saved. A run ends with status 0 (the exit question), 1 ("*Break*", or the report of
// a save failure the input injected) or 3 (the keys ran out).
//
// Input: see sessionOfFuzzInput. The impatient user's Esc comes by the 256th poll after each wait,
// so that a chart runs only its first passes: a whole chart, 3,758 polls, costs about 120 ms in this
// build, the rest of a session about 10 ms; the soak lets whole charts run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "soak/checked_session.hpp"

namespace {

using namespace tesorivo;
using namespace tesorivo::soak;

bool gShow = false;  // TESORIVO_FUZZ_SHOW=1: each session's end and its last screen

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* show = std::getenv("TESORIVO_FUZZ_SHOW");
  gShow = show != nullptr && std::string(show) == "1";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<Session> input = sessionOfFuzzInput(data, size);
  if (!input) return 0;
  const Session& session = *input;
  const Outcome outcome = runSession(session);
  if (gShow) {
    std::fprintf(stderr, "%s book, status %d, %d waits, %d polls, %d commands, %zu saves\n",
                 std::string(fixtureName(session.fixture)).c_str(), outcome.status, outcome.waits,
                 outcome.polls, outcome.commands, outcome.savedFiles.size());
    for (const std::string& row : outcome.endScreen) std::fprintf(stderr, "  |%s\n", row.c_str());
  }
  if (!outcome.failure.empty()) {
    std::fprintf(stderr, "session on the %s book: %s\n", std::string(fixtureName(session.fixture)).c_str(),
                 outcome.failure.c_str());
    for (const std::string& row : outcome.endScreen) {
      if (!row.empty()) std::fprintf(stderr, "  |%s\n", row.c_str());
    }
    std::abort();
  }
  return 0;
}
