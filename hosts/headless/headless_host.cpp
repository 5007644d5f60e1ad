// The headless host: virtual time, scripted keys, the sound stream pulled with the clock.
#include "hosts/headless/headless_host.h"

#include "machine/machine.h"
#include "machine/program_exit.h"

// Advances a virtual clock only when SleepUntil is given a later time. Each advance first renders
// the sound due up to the new time, so the stream keeps step with now_; if the pacer does not
// release the wait, neither moves. PollInput delivers the script's due keys before the pacer's,
// and typed_ holds the log from which KeysToReplay builds a script for Restart.
void HeadlessHost::SleepUntil(int64_t ns) {
  if (ns <= now_) return;
  if (pacer && !pacer->Release(ns)) return;
  PullAudio(ns);
  now_ = ns;
}

int64_t HeadlessHost::NextInputNs() { return keys_.NextNs(); }

void HeadlessHost::Type(Machine& machine, const KeyPress& key) {
  machine.keyboard.Push(key);
  typed_.push_back({now_, key});
}

void HeadlessHost::PollInput(Machine& machine) {
  keys_.TypeDue(now_, machine.keyboard, &typed_);
  if (pacer) {
    std::vector<KeyPress> keys;
    pacer->TakeKeys(keys);
    for (const KeyPress& key : keys) Type(machine, key);
  }
}

void HeadlessHost::KeysRanOut() {
  if (pacer) {
    pacer->KeysRanOut();
    return;
  }
  if (onKeysRanOut) onKeysRanOut();
  throw ProgramExit{2};
}

std::vector<HeadlessHost::ScriptedKey> HeadlessHost::KeysToReplay() const {
  std::vector<ScriptedKey> keys = typed_;
  const std::vector<ScriptedKey> remaining = keys_.Remaining();
  keys.insert(keys.end(), remaining.begin(), remaining.end());
  return keys;
}

void HeadlessHost::Restart(std::vector<ScriptedKey> keys) {
  now_ = 0;
  keys_.Set(std::move(keys));
  typed_.clear();
  // openedAtNs_ can keep its old value, because nothing is pulled until OpenAudio sets it again.
  source_ = nullptr;
  everOpened_ = false;
  framesPulled_ = 0;
  audio_.clear();
}

bool HeadlessHost::OpenAudio(const AudioFormat& format, AudioSource* source) {
  if (!audioDevice_) return false;
  format_ = format;
  source_ = source;
  everOpened_ = true;
  openedAtNs_ = now_;
  framesPulled_ = 0;
  audio_.clear();
  return true;
}

void HeadlessHost::CloseAudio() { source_ = nullptr; }

void HeadlessHost::PullAudio(int64_t upToNs) {
  if (!source_) return;
  // Counted from the opening and not from the last pull, so rounding does not add up: at 44100 Hz,
  // 1 ms gives 44 frames and 10 ms gives 441 in total.
  const uint64_t due = uint64_t((static_cast<__int128>(upToNs - openedAtNs_) * format_.rate) / 1000000000);
  if (due <= framesPulled_) return;
  const size_t frames = size_t(due - framesPulled_);
  const size_t frameBytes = size_t(format_.channels * (format_.bits / 8));
  const size_t at = audio_.size();
  audio_.resize(at + frames * frameBytes);
  source_->Render(audio_.data() + at, frames);
  if (onAudio) {
    onAudio(audio_.data() + at, frames, framesPulled_);
    // The callback has had these bytes, so the buffer shrinks back instead of growing with the
    // run.
    audio_.resize(at);
  }
  framesPulled_ = due;
}
