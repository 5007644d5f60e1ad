// The sound card's stream on its way from the run to the audio output, stamped with demo time.
#include "hosts/common/sound_stream.h"

#include <algorithm>
#include <cstring>

namespace {

// One component of a sample as a signed 16-bit value, and back.
int Component(const uint8_t* p, int bits) {
  return bits == 8 ? (int(p[0]) - 128) << 8 : int(int16_t(uint16_t(p[0] | p[1] << 8)));
}

void PutComponent(uint8_t* p, int bits, int value) {
  if (bits == 8) {
    p[0] = uint8_t((value >> 8) + 128);
  } else {
    const auto v = uint16_t(int16_t(value));
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
  }
}

}  // namespace

void SoundStream::Open(const AudioFormat& format, int64_t openedAtNs) {
  std::lock_guard<std::mutex> lock(mutex_);
  format_ = format;
  frameBytes_ = size_t(format.channels * format.bits / 8);
  capacity_ = uint64_t(format.rate) * kRingSeconds;
  ring_.assign(size_t(capacity_) * frameBytes_, 0);
  produced_ = ringStart_ = 0;
  openedAtNs_ = openedAtNs;
  open_ = true;
  if (held_.size() != frameBytes_) {
    held_.assign(frameBytes_, 0);
    Silence(held_.data(), 1);
    gain_ = 0;
  }
}

void SoundStream::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
}

int64_t SoundStream::FrameAt(int64_t demoNs) const {
  const __int128 ns = demoNs - openedAtNs_;
  const __int128 frame = ns * format_.rate / 1000000000;
  return int64_t(ns < 0 && frame * 1000000000 != ns * format_.rate ? frame - 1 : frame);
}

void SoundStream::Append(const uint8_t* bytes, size_t frames, uint64_t firstFrame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_ || capacity_ == 0) return;
  // Frames the output has passed already are of no use; the ring keeps the newest.
  uint64_t from = firstFrame;
  if (playing_ && next_ > 0) from = std::max<uint64_t>(from, uint64_t(next_));
  const uint64_t end = firstFrame + frames;
  // Past a gap, what the ring held before is no part of the stream.
  if (from > produced_) ringStart_ = std::max(ringStart_, from);
  for (uint64_t f = from; f < end; ++f)
    std::memcpy(&ring_[size_t(f % capacity_) * frameBytes_], bytes + size_t(f - firstFrame) * frameBytes_, frameBytes_);
  produced_ = std::max(produced_, end);
  if (produced_ - ringStart_ > capacity_) ringStart_ = produced_ - capacity_;
}

bool SoundStream::Sample(uint64_t at, uint8_t* out) const {
  if (!open_ || at < ringStart_ || at >= produced_) return false;
  std::memcpy(out, &ring_[size_t(at % capacity_) * frameBytes_], frameBytes_);
  return true;
}

void SoundStream::Silence(uint8_t* out, size_t frames) const {
  std::memset(out, format_.bits == 8 ? 0x80 : 0, frames * frameBytes_);
}

void SoundStream::Fill(uint8_t* out, size_t frames, int64_t demoNs) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (format_.rate <= 0) {
    std::memset(out, 0, frames * 4);
    return;
  }
  const int64_t want = FrameAt(demoNs);
  const int fade = std::max(1, format_.rate * kFadeMs / 1000);
  // Within a buffer of the position the output has, it plays on from it, so that the output's
  // own clock and the wall's rounding never cut the stream; further off, it jumps, and the
  // sound heard last fades out before the new place fades in.
  if (!playing_ || std::abs(want - next_) > int64_t(frames)) {
    if (playing_ && gain_ > 0) fadeOut_ = fade;
    next_ = want;
    playing_ = true;
  }
  const int channels = format_.channels, bits = format_.bits;
  std::vector<uint8_t> frame(frameBytes_);
  for (size_t i = 0; i < frames; ++i, ++next_) {
    bool have = next_ >= 0 && Sample(uint64_t(next_), frame.data());
    if (!have && open_ && next_ >= 0 && uint64_t(next_) >= produced_) underruns_.fetch_add(1);
    if (fadeOut_ > 0) {
      have = false;
      --fadeOut_;
    }
    if (have) {
      held_ = frame;
      gain_ = std::min(fade, gain_ + 1);
    } else {
      gain_ = std::max(0, gain_ - 1);
    }
    uint8_t* dst = out + i * frameBytes_;
    for (int c = 0; c < channels; ++c) {
      const size_t at = size_t(c * bits / 8);
      PutComponent(dst + at, bits, int(int64_t(Component(&held_[at], bits)) * gain_ / fade));
    }
  }
}
