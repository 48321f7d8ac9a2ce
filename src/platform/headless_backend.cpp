/*
 * Answers each wait at once from a key script instead of a real keyboard. service looks first at
 * the stop flag, then at keys already queued, and only with an empty queue fires the next barrier,
 * which may write a snapshot before its keys are pushed. clock_ moves only in pauses, and
 * nextBarrier_ marks where the unused script begins.
 */
#include "platform/headless_backend.hpp"

#include <algorithm>
#include <fstream>

namespace tesorivo {

HeadlessBackend::HeadlessBackend(KeyScript script, std::filesystem::path snapshotDir,
                                 const volatile std::sig_atomic_t* stopFlag)
    : script_(std::move(script)), snapshotDir_(std::move(snapshotDir)), stopFlag_(stopFlag) {}

void HeadlessBackend::typeAhead(KeyboardQueue& keys) {
  if (typedAhead_) return;
  typedAhead_ = true;
  for (KeyText& key : script_.typeAhead) keys.push(std::move(key));
  script_.typeAhead.clear();
}

void HeadlessBackend::checkStop() const {
  if (stopFlag_ && *stopFlag_) throw HostStop{4};
}

void HeadlessBackend::progress(const ScreenMemory&, const DisplayHints&) { checkStop(); }

void HeadlessBackend::fireBarrier(const ScreenMemory& screen) {
  // The index advances before any file is written, so a barrier whose snapshot fails counts as
  // used and is missing from unusedScript.
  const KeyBarrier& barrier = script_.barriers[nextBarrier_++];
  if (barrier.snapshotName.empty()) return;
  const std::filesystem::path png = snapshotDir_ / (barrier.snapshotName + ".png");
  const std::filesystem::path text = snapshotDir_ / (barrier.snapshotName + ".txt");
  renderFrame(screen, frame_);
  if (!writePng(png, frame_)) {
    error_ = "cannot write the snapshot " + png.string();
    throw HostStop{2};
  }
  const std::string dump = textDump(screen);
  std::ofstream out(text, std::ios::binary | std::ios::trunc);
  out.write(dump.data(), static_cast<std::streamsize>(dump.size()));
  // A failed open or write leaves the stream in a failed state, so this one test after the flush
  // covers all three steps.
  if (!out.flush()) {
    error_ = "cannot write the snapshot " + text.string();
    throw HostStop{2};
  }
}

void HeadlessBackend::service(const ScreenMemory& screen, const DisplayHints&, KeyboardQueue& keys,
                              WaitKind kind, Ticks deadline) {
  checkStop();
  if (kind == WaitKind::Poll) return;
  // A key already waiting does not end a pause, and no barrier fires while one waits.
  if (!keys.empty()) {
    if (kind == WaitKind::Pause) clock_ = std::max(clock_, deadline);
    return;
  }
  const bool barrierLeft = nextBarrier_ < script_.barriers.size();
  if (barrierLeft) {
    // fireBarrier advances nextBarrier_, so the index is kept to reach the keys of the barrier
    // that fired.
    const std::size_t fired = nextBarrier_;
    fireBarrier(screen);
    std::vector<KeyText>& typed = script_.barriers[fired].keys;
    // With the clock at 100 and the deadline at 155, typed keys leave the clock at 101 and a
    // barrier without keys lets it run to 155. A pause whose deadline is not ahead takes no tick.
    if (!typed.empty() && kind == WaitKind::Pause && deadline > clock_) ++clock_;
    for (KeyText& key : typed) keys.push(std::move(key));
    typed.clear();
  }
  if (kind == WaitKind::Pause) {
    if (keys.empty()) clock_ = std::max(clock_, deadline);
    return;
  }
  // One barrier per wait: a wait its barrier gave no key to has nothing more coming.
  if (keys.empty()) throw HostStop{kind == WaitKind::ReportKey ? 1 : 3};
}

std::string HeadlessBackend::unusedScript() const {
  std::string text;
  // Needs no test of typedAhead_, since typeAhead empties this list once its keys are queued.
  for (const KeyText& key : script_.typeAhead) text += keyScriptText(key);
  for (std::size_t i = nextBarrier_; i < script_.barriers.size(); ++i) {
    const KeyBarrier& barrier = script_.barriers[i];
    text += barrier.snapshotName.empty() ? "{IDLE}" : "{SNAP:" + barrier.snapshotName + "}";
    for (const KeyText& key : barrier.keys) text += keyScriptText(key);
  }
  return text;
}

}  // namespace tesorivo
