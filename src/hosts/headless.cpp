#include "hosts/headless.hpp"

#include <fstream>

#include "hosts/png.hpp"
#include "hosts/stop_signals.hpp"
#include "machine/text_dump.hpp"

namespace tesorivo {

bool writeTextFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out.flush());
}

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
  if (!writePng(png, frame_)) {
    error_ = "cannot write the snapshot " + png.string();
    throw HostStop{2};
  }
  if (!writeTextFile(text, textDump(screen))) {
    error_ = "cannot write the snapshot " + text.string();
    throw HostStop{2};
  }
}

}  // namespace tesorivo
