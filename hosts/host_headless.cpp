// The headless host: virtual time, scripted keys, the sound stream pulled with the clock.
#include "hosts/host_headless.h"

#include <climits>
#include <cstdio>

#include "machine/pc.h"

// Keeps virtual time that advances only in SleepUntil, which renders the sound due before it moves
// the clock. Keys come from a list read through next_, and the stream since the last opening
// gathers in audio_. WriteWav stores such bytes as a PCM WAV file.
void HeadlessHost::SleepUntil(int64_t ns) {
  if (ns <= now_) return;
  PullAudio(ns);
  now_ = ns;
}

int64_t HeadlessHost::NextInputNs() { return next_ < keys_.size() ? keys_[next_].atNs : INT64_MAX; }

// The loop stops at the first key that is not yet due, so keys_ must be in time order.
void HeadlessHost::PollInput(Pc& pc) {
  while (next_ < keys_.size() && keys_[next_].atNs <= now_) pc.keyboard.Push(keys_[next_++].key);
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
  // The 128-bit product leaves room for long runs: in 64 bits, nanoseconds times 44100 would
  // overflow after about 58 hours.
  const uint64_t due = uint64_t((static_cast<__int128>(upToNs - openedAtNs_) * format_.rate) / 1000000000);
  if (due <= framesPulled_) return;
  const size_t frames = size_t(due - framesPulled_);
  const size_t frameBytes = size_t(format_.channels * (format_.bits / 8));
  const size_t at = audio_.size();
  audio_.resize(at + frames * frameBytes);
  source_->Render(audio_.data() + at, frames);
  framesPulled_ = due;
}

bool WriteWav(const std::string& path, const AudioFormat& format, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto le32 = [&](uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; std::fwrite(b, 1, 4, f); };
  auto le16 = [&](uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; std::fwrite(b, 1, 2, f); };
  const uint32_t blockAlign = uint32_t(format.channels * format.bits / 8);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
  // for the data header make 36.
  le32(uint32_t(36 + bytes.size()));
  std::fwrite("WAVEfmt ", 1, 8, f);
  le32(16);
  le16(1);
  le16(uint16_t(format.channels));
  le32(uint32_t(format.rate));
  // Bytes per second: 44100 Hz in 16-bit stereo has blocks of 4 bytes, so 176400.
  le32(uint32_t(format.rate) * blockAlign);
  le16(uint16_t(blockAlign));
  le16(uint16_t(format.bits));
  std::fwrite("data", 1, 4, f);
  le32(uint32_t(bytes.size()));
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  return std::fclose(f) == 0;
}
