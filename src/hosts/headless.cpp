/*
 * Runs a key script without a display, leaving the keys and timing to the scripted base class.
 * Input and presentation both check for a stop signal before passing on, so a run ends at
 * whichever comes next. Snapshots are drawn straight from the screen memory when a barrier fires.
 */
#include "hosts/headless.hpp"

#include "hosts/png.hpp"
#include "hosts/stop_signals.hpp"
#include "hosts/texts.hpp"
#include "machine/text_dump.hpp"

namespace tesorivo {

HeadlessDevice::HeadlessDevice(KeyScript script, std::filesystem::path snapshotDir)
    : ScriptedDevice(std::move(script)), snapshotDir_(std::move(snapshotDir)) {}

void HeadlessDevice::takeInput(KeyboardQueue& keys, Ticks deadline) {
  if (stop_signals::requested()) throw HostStop{4};
  ScriptedDevice::takeInput(keys, deadline);
}

void HeadlessDevice::present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) {
  if (stop_signals::requested()) throw HostStop{4};
  ScriptedDevice::present(screen, hints, moment);
}

void HeadlessDevice::barrierFires(const KeyBarrier& barrier, const ScreenMemory& screen) {
  if (barrier.snapshotName.empty()) return;
  const std::filesystem::path png = snapshotDir_ / (barrier.snapshotName + ".png");
  const std::filesystem::path text = snapshotDir_ / (barrier.snapshotName + ".txt");
  renderFrame(screen, frame_);
  // Both files are written before either result is examined; if both fail, the picture's error is
  // the one reported.
  for (const auto& [path, why] :
       {std::pair{png, writePng(png, frame_)}, std::pair{text, writeFileInPlace(text, textDump(screen))}}) {
    if (!why.empty()) {
      error_ = fill(tr("cannot write the snapshot {1}: {2}"), {path.string(), why});
      throw HostStop{2};
    }
  }
}

}  // namespace tesorivo
