/*
 * Hands the one screen, hints and key queue to the backend for each poll, wait or pause, then
 * judges the result by the queue and the clock.
 */
#include "platform/machine.hpp"

namespace tesorivo {

KeyText Machine::pollKey() {
  backend_.service(screen_, hints_, keys_, WaitKind::Poll, 0);
  return keys_.take();
}

KeyText Machine::waitForKey(WaitKind kind) {
  backend_.service(screen_, hints_, keys_, kind, 0);
  while (keys_.empty()) backend_.service(screen_, hints_, keys_, kind, 0);
  return keys_.take();
}

void Machine::pauseTicks(Ticks ticks) {
  const Ticks deadline = backend_.now() + ticks;
  // Counting presses, not queued keys, keeps a key that was already waiting from ending the pause.
  const std::uint64_t pressedBefore = keys_.pressedCount();
  do {
    backend_.service(screen_, hints_, keys_, WaitKind::Pause, deadline);
  } while (keys_.pressedCount() == pressedBefore && backend_.now() < deadline);
}

}  // namespace tesorivo
