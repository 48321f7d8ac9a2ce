#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "machine/frame.hpp"
#include "machine/scripted_device.hpp"

namespace tesorivo {

// The device of headless runs: the scripted device, whose {SNAP:NAME} barriers write NAME.png and
// NAME.txt of the screen into the snapshot folder as they fire. A snapshot that cannot be written
// stops the run with HostStop{2} and the reason in error(); a stop signal stops it with HostStop{4}.
class HeadlessDevice final : public ScriptedDevice {
 public:
  HeadlessDevice(KeyScript script, std::filesystem::path snapshotDir);

  void takeInput(KeyboardQueue& keys, Ticks deadline) override;
  void present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) override;

  const std::string& error() const { return error_; }

 private:
  void barrierFires(const KeyBarrier& barrier, const ScreenMemory& screen) override;

  std::filesystem::path snapshotDir_;
  std::string error_;
  IndexedFrame frame_;
};

}  // namespace tesorivo
