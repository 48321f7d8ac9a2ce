/*
 * Feeds a run its keys by three routes and keeps its clock. Leading keys and barrier keys go
 * straight into the queue, while a key due at a poll is parked in arrived_ by present until
 * takeInput queues it. Both waitBegins and takeInput throw HostStop when a key wait is left with
 * an empty queue.
 */
#include "machine/scripted_device.hpp"

#include <algorithm>

namespace tesorivo {

ScriptedDevice::ScriptedDevice(KeyScript script) : script_(std::move(script)) {}

void ScriptedDevice::typeAtWaits(const std::vector<KeyText>& keys) {
  for (const KeyText& key : keys) script_.barriers.push_back(KeyBarrier{{}, {key}});
}

void ScriptedDevice::typeAtPoll(int poll, KeyText key) { atPoll_[poll] = std::move(key); }

void ScriptedDevice::typeAhead(KeyboardQueue& keys) {
  // An early call by the host turns the one in takeInput into a no-op.
  if (typedAhead_) return;
  typedAhead_ = true;
  for (KeyText& key : script_.typeAhead) keys.push(std::move(key));
  script_.typeAhead.clear();
}

void ScriptedDevice::takeInput(KeyboardQueue& keys, Ticks deadline) {
  typeAhead(keys);
  for (KeyText& key : arrived_) keys.push(std::move(key));
  arrived_.clear();
  // Nothing more will come before the deadline: the clock runs up to it at once.
  if (deadline != kNoDeadline) {
    // A deadline already passed must not turn time back: at clock 10, deadline 7 leaves 10.
    clock_ = std::max(clock_, deadline);
    return;
  }
  // A key wait that its barrier gave nothing, or that came after the last one, waits forever.
  if (keys.empty()) throw HostStop{ExitStatus::KeysRanOut};
}

void ScriptedDevice::present(const ScreenMemory&, const DisplayHints&, Moment moment) {
  if (moment != Moment::Poll) return;
  // Counted before the lookup, so the first poll is 1; a key set for a poll already past stays in
  // atPoll_.
  ++polls_;
  if (auto it = atPoll_.find(polls_); it != atPoll_.end()) {
    arrived_.push_back(std::move(it->second));
    atPoll_.erase(it);
  }
}

void ScriptedDevice::waitBegins(WaitKind kind, const ScreenMemory& screen, KeyboardQueue& keys) {
  const bool pause = kind == WaitKind::Pause;
  (pause ? pauses_ : keyWaits_) += 1;
  if (pause && !barriersAtPauses) return;
  if (nextBarrier_ < script_.barriers.size()) {
    // The index moves on before the hook runs, so a barrier whose hook throws still counts as
    // used.
    KeyBarrier& barrier = script_.barriers[nextBarrier_++];
    barrierFires(barrier, screen);
    if (pause && !barrier.keys.empty()) ++clock_;
    for (KeyText& key : barrier.keys) keys.push(std::move(key));
    barrier.keys.clear();
  }
  // A barrier without keys ends here too, since a wait never goes on to the next barrier.
  if (!pause && keys.empty())
    throw HostStop{kind == WaitKind::ReportKey ? ExitStatus::Fatal : ExitStatus::KeysRanOut};
}

std::size_t ScriptedDevice::keysLeft() const {
  std::size_t left = typedAhead_ ? 0 : script_.typeAhead.size();
  // With three barriers and one fired, this counts the keys of indices 1 and 2.
  for (std::size_t i = nextBarrier_; i < script_.barriers.size(); ++i)
    left += script_.barriers[i].keys.size();
  return left;
}

std::string ScriptedDevice::unusedScript() const {
  std::string text;
  if (!typedAhead_) {
    for (const KeyText& key : script_.typeAhead) text += keyScriptText(key);
  }
  for (std::size_t i = nextBarrier_; i < script_.barriers.size(); ++i) {
    const KeyBarrier& barrier = script_.barriers[i];
    text += barrier.snapshotName.empty() ? "{IDLE}" : "{SNAP:" + barrier.snapshotName + "}";
    for (const KeyText& key : barrier.keys) text += keyScriptText(key);
  }
  return text;
}

}  // namespace tesorivo
