#include "machine/machine.hpp"

namespace tesorivo {

KeyText Machine::pollKey() {
  device_.present(screen_, hints_, Moment::Poll);
  device_.takeInput(keys_, kNoWait);
  return keys_.take();
}

KeyText Machine::waitForKey(WaitKind kind) {
  device_.takeInput(keys_, kNoWait);
  if (keys_.empty()) device_.waitBegins(kind, screen_, keys_);
  while (keys_.empty()) {
    device_.present(screen_, hints_, Moment::Wait);
    device_.takeInput(keys_, kNoDeadline);
  }
  return keys_.take();
}

void Machine::pauseTicks(Ticks ticks) {
  // What the host had before the pause began was typed before it.
  device_.takeInput(keys_, kNoWait);
  const Ticks deadline = device_.now() + ticks;
  const std::uint64_t pressedBefore = keys_.pressedCount();
  if (keys_.empty()) device_.waitBegins(WaitKind::Pause, screen_, keys_);
  while (keys_.pressedCount() == pressedBefore && device_.now() < deadline) {
    device_.present(screen_, hints_, Moment::Wait);
    device_.takeInput(keys_, deadline);
  }
}

void Machine::finishAfterBreak() {
  if (device_.screenVanishesAtTheEnd()) {
    hints_ = DisplayHints{};
    device_.takeInput(keys_, kNoWait);
    keys_ = KeyboardQueue{};
    try {
      waitForKey();
    } catch (const HostStop&) {
      // closed, or a signal: the run ends as it was going to
    }
  }
  device_.finish(screen_);
}

}  // namespace tesorivo
