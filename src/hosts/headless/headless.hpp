#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "machine/exit_status.hpp"
#include "machine/frame.hpp"
#include "machine/keyboard.hpp"
#include "machine/scripted_device.hpp"

namespace tesorivo {

// The device of headless runs: the scripted device, whose {SNAP:NAME} barriers write NAME.png and
// NAME.txt of the screen into the snapshot folder as they fire. A snapshot that cannot be written
// stops the run with HostError and the reason in error(); a stop signal stops it (Stopped).
class HeadlessDevice final : public ScriptedDevice {
 public:
  HeadlessDevice(KeyScript script, std::filesystem::path snapshotDir);

  void takeInput(KeyboardQueue& keys, Ticks deadline) override;
  void present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) override;

  const std::string& error() const { return error_; }

  // Says on standard error what a person must hear of how the run ended: the device's own error,
  // the keys running out or the signal that stopped it, and the keys left unused (those still in
  // the machine's queue first).
  void sayHowTheRunEnded(ExitStatus status, KeyboardQueue& queued) const;

 private:
  void barrierFires(const KeyBarrier& barrier, const ScreenMemory& screen) override;

  std::filesystem::path snapshotDir_;
  std::string error_;
  IndexedFrame frame_;
};

// Far above any real key script (a key a byte or a few): a longer key file is refused.
inline constexpr std::size_t kKeyFileLimitBytes = 1 << 20;

// The device of a headless run: the keys of the key file (from a file, a pipe or a device; none
// without one) and its snapshots into the folder (the working folder without one). Nothing, with
// the reason said, when the keys cannot be read or taken or the folder is not one.
std::unique_ptr<HeadlessDevice> openHeadlessDevice(const std::optional<std::filesystem::path>& keyFile,
                                                   const std::optional<std::filesystem::path>& snapshotDir);

// The screen as a run left it, for any device: the PNG and the text dump the options ask for.
// False, with the reason said, when one cannot be written.
bool writeTheScreenAtTheEnd(const ScreenMemory& screen,
                            const std::optional<std::filesystem::path>& screenshot,
                            const std::optional<std::filesystem::path>& textDump);

}  // namespace tesorivo
