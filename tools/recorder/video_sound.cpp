// The video's sound track: the card's stream placed on the video's clock, resampled to 48 kHz.
#include "tools/recorder/video_sound.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// How many of the last bytes taken are kept to recognise the stream at the next look.
constexpr size_t kTailBytes = 256;

}  // namespace

// One opening of the card's output: its format, when it was opened, how much of it is placed.
struct SoundTrack::Segment {
  AudioFormat format;
  int64_t startNs = 0;        // demo time of its first sample
  size_t taken = 0;           // sample frames of the host's stream fed to the resampler
  bool open = true;           // still growing
  std::vector<uint8_t> tail;  // the last bytes taken, to tell a stream that goes on from a new one
  SwrContext* resampler = nullptr;
  std::vector<float> out;  // the resampler's output, interleaved in the card's channels
  ~Segment() { swr_free(&resampler); }
};

SoundTrack::SoundTrack(int64_t zeroNs) : zeroNs_(zeroNs) {}

SoundTrack::~SoundTrack() = default;

int64_t SoundTrack::FrameAt(int64_t ns) const {
  const __int128 at = static_cast<__int128>(ns - zeroNs_) * kRate;
  // Rounded to the nearest sample frame, downwards for times before the video's start.
  return int64_t(at >= 0 ? (at + 500000000) / 1000000000 : (at - 499999999) / 1000000000);
}

void SoundTrack::Update(bool opened, const AudioFormat& format, const std::vector<uint8_t>& bytes, int64_t nowNs) {
  if (!opened) {
    SilenceTo(FrameAt(nowNs));
    return;
  }
  const size_t frameBytes = size_t(format.channels * (format.bits / 8));
  const size_t frames = bytes.size() / frameBytes;
  // The host pulls the stream up to its clock, floor((now - opened) x rate) frames, so the
  // moment it was opened is now less what it holds, to within one of its samples.
  const int64_t openedNs = nowNs - int64_t(static_cast<__int128>(frames) * 1000000000 / format.rate);
  if (!segment_) {
    StartSegment(format, openedNs);
  } else {
    Segment& s = *segment_;
    const bool sameFormat = s.format.rate == format.rate && s.format.channels == format.channels &&
                            s.format.bits == format.bits;
    // A stream that goes on keeps what it held; one opened again starts from nothing.
    const size_t tailAt = s.taken * frameBytes - s.tail.size();
    const bool kept = sameFormat && frames >= s.taken &&
                      std::equal(s.tail.begin(), s.tail.end(), bytes.begin() + ptrdiff_t(tailAt));
    const int64_t due = int64_t(static_cast<__int128>(nowNs - s.startNs) * s.format.rate / 1000000000);
    if (!kept || (!s.open && frames > s.taken)) {
      EndSegment();
      StartSegment(format, openedNs);
    } else if (s.open && frames == s.taken && due >= int64_t(frames) + 2) {
      // Stopped growing while time went on: the output was closed.
      EndSegment();
    }
  }
  Segment& s = *segment_;
  if (s.open && frames > s.taken) {
    Feed(bytes.data() + s.taken * frameBytes, frames - s.taken);
    s.taken = frames;
    const size_t keep = std::min<size_t>(kTailBytes, frames * frameBytes);
    s.tail.assign(bytes.begin() + ptrdiff_t(frames * frameBytes - keep),
                  bytes.begin() + ptrdiff_t(frames * frameBytes));
  }
  if (!s.open) SilenceTo(FrameAt(nowNs));
}

void SoundTrack::StartSegment(const AudioFormat& format, int64_t startNs) {
  segment_ = std::make_unique<Segment>();
  Segment& s = *segment_;
  s.format = format;
  s.startNs = startNs;
  AVChannelLayout layout;
  av_channel_layout_default(&layout, format.channels);
  const AVSampleFormat in = format.bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
  if (swr_alloc_set_opts2(&s.resampler, &layout, AV_SAMPLE_FMT_FLT, kRate, &layout, in, format.rate, 0, nullptr) < 0 ||
      swr_init(s.resampler) < 0)
    swr_free(&s.resampler);
  av_channel_layout_uninit(&layout);
  // Silence up to the segment's first sample; a segment that began before the video's time 0
  // loses its head, one that overlaps the one before it (by rounding) loses its first frames.
  const int64_t first = FrameAt(startNs);
  SilenceTo(first);
  skip_ = std::max<int64_t>(0, placed_ - first);
}

void SoundTrack::EndSegment() {
  Segment& s = *segment_;
  if (!s.open) return;
  s.open = false;
  if (!s.resampler) return;
  // The resampler's last samples.
  for (;;) {
    s.out.resize(size_t(4096) * s.format.channels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(s.out.data())};
    const int got = swr_convert(s.resampler, out, 4096, nullptr, 0);
    if (got <= 0) break;
    Place(s.out.data(), size_t(got), s.format.channels);
  }
}

void SoundTrack::Feed(const uint8_t* bytes, size_t frames) {
  Segment& s = *segment_;
  if (!s.resampler) {
    // No resampler could be made: the segment stays silent, at its length.
    SilenceTo(placed_ + int64_t(frames) * kRate / s.format.rate);
    return;
  }
  const int capacity = swr_get_out_samples(s.resampler, int(frames));
  s.out.resize(size_t(std::max(capacity, 0)) * s.format.channels);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(s.out.data())};
  const uint8_t* in[1] = {bytes};
  const int got = swr_convert(s.resampler, out, capacity, in, int(frames));
  if (got > 0) Place(s.out.data(), size_t(got), s.format.channels);
}

void SoundTrack::Place(const float* samples, size_t frames, int channels) {
  const size_t drop = size_t(std::min<int64_t>(skip_, int64_t(frames)));
  skip_ -= int64_t(drop);
  for (size_t i = drop; i < frames; ++i) {
    const float left = samples[i * channels];
    const float right = channels > 1 ? samples[i * channels + 1] : left;
    ready_.push_back(left);
    ready_.push_back(right);
  }
  placed_ += int64_t(frames - drop);
}

void SoundTrack::SilenceTo(int64_t frame) {
  if (frame <= placed_) return;
  ready_.resize(ready_.size() + size_t(frame - placed_) * 2, 0.0f);
  placed_ = frame;
}

void SoundTrack::Finish(int64_t totalFrames) {
  if (segment_) EndSegment();
  SilenceTo(totalFrames);
  if (placed_ > totalFrames) {
    // Cut what runs past the end (never below what the encoder has taken).
    const size_t cut = size_t(std::min<int64_t>(placed_ - totalFrames, int64_t(ReadyFrames())));
    ready_.resize(ready_.size() - cut * 2);
    placed_ -= int64_t(cut);
  }
}

void SoundTrack::Consume(size_t frames) {
  readAt_ += std::min(frames, ReadyFrames());
  // Keep the buffer small: drop the consumed part once it is most of it.
  if (readAt_ > 65536 && readAt_ * 2 > ready_.size() / 2) {
    ready_.erase(ready_.begin(), ready_.begin() + ptrdiff_t(readAt_ * 2));
    readAt_ = 0;
  }
}
