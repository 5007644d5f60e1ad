// Writing the recorder's video file: the container, the encoders, the frames and sound on the
// video's clock, the chapters, the progress bar.
#include "tools/recorder/video_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

#include "runtime/pc.h"
#include "hosts/headless/headless_host.h"
#include "tools/recorder/video_clock.h"
#include "tools/recorder/video_scaler.h"
#include "tools/recorder/video_sound.h"

namespace {

// A key frame every two seconds or so, for seeking.
constexpr int kKeyFrameSeconds = 2;
// The chapters' times, in ns.
constexpr AVRational kChapterTime = {1, 1000000000};
// The black of the bars: YUV limited range, and RGB.
constexpr uint8_t kBlackLuma = 16, kBlackChroma = 128;
// x264's frame threads (see SetPictureOptions).
constexpr int kH264Threads = 4;
// libvpx's threads.
constexpr int kVp9Threads = 8;
// The bit rate of Opus (AAC's is a setting).
constexpr int64_t kOpusBitRate = 160000;
// The length of the usual run (the default keys): the progress bar's guess at the total.
constexpr int64_t kUsualRunNs = 84200000000LL;
// Wall-clock time between two redraws of the progress bar.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// A full disk quota, where the system has quotas (Windows has no EDQUOT: a full disk there).
#ifdef EDQUOT
constexpr int kQuotaExceeded = AVERROR(EDQUOT);
#else
constexpr int kQuotaExceeded = AVERROR(ENOSPC);
#endif

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// FFmpeg's side of the file.
struct VideoFile::Codecs {
  AVFormatContext* container = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* picture = nullptr;  // the frame handed to the video encoder
  AVFrame* sound = nullptr;    // one frame of sound for the audio encoder
  AVPacket* packet = nullptr;
  std::unique_ptr<SharpScaler> scaler;  // the picture's sharp scaling
  std::unique_ptr<SoundTrack> track;    // the card's sound on the video's clock
  std::unique_ptr<VideoClock> clock;    // which emulated frame each output frame shows
  PictureArea area;                     // where the picture sits in the frame
  int64_t soundPts = 0;                 // sample frames handed to the audio encoder
  int64_t soundShift = 0;               // added to the sound packets' times (see Open)
  bool created = false;                 // avio made the file
  bool opened = false;                  // and has it open
  // The emulated frames' changes, from their flags: the last frame's width, and whether
  // the scaled picture still shows an earlier frame than the last one given.
  int lastWidth = 0;
  bool stale = true;
  std::chrono::steady_clock::time_point wallStart, lastDrawn;

  ~Codecs() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    if (container) {
      if (opened) avio_closep(&container->pb);
      avformat_free_context(container);
    }
  }
};

VideoFile::VideoFile() : codecs_(std::make_unique<Codecs>()) {}

const char* VideoFile::Missing() { return nullptr; }

VideoFile::~VideoFile() {
  if (!finished_) Discard();
}

void VideoFile::Discard() {
  Codecs& c = *codecs_;
  const bool created = c.created;
  codecs_.reset();  // closes the file
  // Only a file of our own goes: never a device or pipe that was named as the output.
  std::error_code ec;
  if (created && std::filesystem::is_regular_file(settings_.path, ec)) std::filesystem::remove(settings_.path, ec);
  codecs_ = std::make_unique<Codecs>();
}

namespace {

// The picture's encoder settings for its codec.
void SetPictureOptions(VideoCodec codec, const VideoSettings& settings, AVCodecContext* video, AVDictionary** options) {
  if (codec == VideoCodec::kFfv1) {
    // Archive quality: every frame on its own, in RGB exactly as scaled, checked by CRCs; tagged
    // as the lossy files are (BT.709 primaries and transfer), in full-range RGB.
    video->pix_fmt = AV_PIX_FMT_BGR0;
    video->color_range = AVCOL_RANGE_JPEG;
    video->colorspace = AVCOL_SPC_RGB;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->gop_size = 1;
    video->level = 3;
    av_dict_set(options, "coder", "range_def", 0);
    av_dict_set(options, "slices", "16", 0);
    av_dict_set(options, "slicecrc", "1", 0);
    return;
  }
  // 4:2:0 by default, which every player, phone and editor decodes: the luma stays as sharp as
  // the scaling makes it, and each colour sample is the average of its 2x2 pixels (centre-sited),
  // so a coloured edge inside a block is softened over two pixels. 4:4:4 keeps the colour at full
  // resolution (H.264 High 4:4:4 Predictive, VP9 profile 1), for the players that take it.
  video->pix_fmt = settings.fullChroma ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
  if (!settings.fullChroma) video->chroma_sample_location = AVCHROMA_LOC_CENTER;
  video->gop_size = int((int64_t(kKeyFrameSeconds) * settings.rate.num + settings.rate.den / 2) / settings.rate.den);
  video->color_range = AVCOL_RANGE_MPEG;
  video->colorspace = AVCOL_SPC_BT709;
  video->color_primaries = AVCOL_PRI_BT709;
  video->color_trc = AVCOL_TRC_BT709;
  if (codec == VideoCodec::kH264) {
    // Fast enough for faster than real time at 1440x1080, tuned for fidelity to the
    // picture rather than for the eye (no psycho-visual shifts on pixel art).
    av_dict_set(options, "preset", "veryfast", 0);
    av_dict_set(options, "tune", "psnr", 0);
    av_dict_set(options, "crf", "14", 0);
    // Memory: every frame that x264 holds at 4:4:4 takes about 11 MB at 1440x1080, and each
    // frame thread and frame of lookahead holds more. Four frame threads, two frames of
    // lookahead and one B-frame keep the whole recorder under 300 MB at that size, at about the
    // speed of x264 on all cores (which the scaling on the calling thread limits anyway) and
    // with files no larger.
    video->thread_count = kH264Threads;
    video->max_b_frames = 1;
    av_dict_set(options, "rc-lookahead", "2", 0);
  } else {
    // VP9 in constant quality, as faithful as the H.264, at libvpx's fastest setting (which
    // still keeps up with the demo at 1440x1080).
    video->bit_rate = 0;
    av_dict_set(options, "crf", "16", 0);
    av_dict_set(options, "deadline", "realtime", 0);
    av_dict_set(options, "cpu-used", "8", 0);
    av_dict_set(options, "row-mt", "1", 0);
    av_dict_set(options, "tile-columns", "2", 0);
    // libvpx's frames held back for look-ahead cost memory, and its real-time mode makes the
    // same file without them; eight threads use the tiles and rows as well as all cores.
    av_dict_set(options, "lag-in-frames", "0", 0);
    video->thread_count = kVp9Threads;
  }
}

// The sound's sample format and bit rate for its codec (FLAC: 16-bit, lossless).
void SetSoundOptions(AudioCodec codec, const VideoSettings& settings, AVCodecContext* audio) {
  switch (codec) {
    case AudioCodec::kAac:
      audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
      audio->bit_rate = settings.aacBitRate;
      break;
    case AudioCodec::kOpus:
      audio->sample_fmt = AV_SAMPLE_FMT_FLT;
      audio->bit_rate = kOpusBitRate;
      break;
    case AudioCodec::kFlac:
      audio->sample_fmt = AV_SAMPLE_FMT_S16;
      break;
  }
}

}  // namespace

std::string VideoFile::OpenPictureEncoder(const VideoFormat& format) {
  Codecs& c = *codecs_;
  const VideoSettings& settings = settings_;
  const AVCodec* codec = avcodec_find_encoder_by_name(EncoderName(format.video));
  if (!codec) return std::string("this FFmpeg has no ") + EncoderName(format.video) + " encoder";
  // The frame rate exactly, one frame a tick.
  c.video = avcodec_alloc_context3(codec);
  c.video->width = settings.width;
  c.video->height = settings.height;
  c.video->time_base = {settings.rate.den, settings.rate.num};
  c.video->framerate = {settings.rate.num, settings.rate.den};
  c.video->sample_aspect_ratio = {1, 1};
  c.video->thread_count = 0;
  AVDictionary* options = nullptr;
  SetPictureOptions(format.video, settings, c.video, &options);
  if (c.container->oformat->flags & AVFMT_GLOBALHEADER) c.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int code = avcodec_open2(c.video, codec, &options);
  av_dict_free(&options);
  if (code < 0) return std::string("cannot start the ") + EncoderName(format.video) + " encoder: " + AvError(code);
  return {};
}

std::string VideoFile::OpenSoundEncoder(const VideoFormat& format) {
  Codecs& c = *codecs_;
  const AVCodec* codec = avcodec_find_encoder_by_name(EncoderName(format.audio));
  if (!codec) return std::string("this FFmpeg has no ") + EncoderName(format.audio) + " encoder";
  // 48 kHz stereo.
  c.audio = avcodec_alloc_context3(codec);
  c.audio->sample_rate = SoundTrack::kRate;
  av_channel_layout_default(&c.audio->ch_layout, 2);
  c.audio->time_base = {1, SoundTrack::kRate};
  SetSoundOptions(format.audio, settings_, c.audio);
  if (c.container->oformat->flags & AVFMT_GLOBALHEADER) c.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int code = avcodec_open2(c.audio, codec, nullptr);
  if (code < 0) return std::string("cannot start the ") + EncoderName(format.audio) + " encoder: " + AvError(code);
  // An encoder's start-up delay (Opus's pre-skip) goes before the first sample: Matroska keeps
  // it as the track's codec delay, which readers take off the stored times, so the stored times
  // carry it (FFmpeg's muxer leaves that to us). MP4 keeps it in an edit list of its own.
  if (format.container != Container::kMp4) c.soundShift = c.audio->initial_padding;
  return {};
}

std::string VideoFile::AddStreams() {
  Codecs& c = *codecs_;
  c.videoStream = avformat_new_stream(c.container, nullptr);
  c.audioStream = avformat_new_stream(c.container, nullptr);
  if (!c.videoStream || !c.audioStream) return "cannot make the streams";
  avcodec_parameters_from_context(c.videoStream->codecpar, c.video);
  avcodec_parameters_from_context(c.audioStream->codecpar, c.audio);
  c.videoStream->time_base = c.video->time_base;
  c.videoStream->avg_frame_rate = c.video->framerate;
  c.videoStream->r_frame_rate = c.video->framerate;
  c.audioStream->time_base = c.audio->time_base;
  // Both tracks are the ones a player picks.
  c.videoStream->disposition = AV_DISPOSITION_DEFAULT;
  c.audioStream->disposition = AV_DISPOSITION_DEFAULT;
  return {};
}

std::string VideoFile::WriteHeader(const VideoFormat& format) {
  Codecs& c = *codecs_;
  // The file itself: it must be writable now, before anything runs.
  int code = avio_open(&c.container->pb, settings_.path.c_str(), AVIO_FLAG_WRITE);
  if (code < 0) return "cannot write it: " + AvError(code);
  c.created = c.opened = true;
  // The same run makes the same file: no random track and segment IDs, no library versions.
  c.container->flags |= AVFMT_FLAG_BITEXACT;
  AVDictionary* options = nullptr;
  // MP4: the index at the front, so the file plays while it downloads.
  if (format.container == Container::kMp4) av_dict_set(&options, "movflags", "+faststart", 0);
  code = avformat_write_header(c.container, &options);
  av_dict_free(&options);
  if (code < 0) return "cannot write its header: " + AvError(code);
  return {};
}

std::string VideoFile::MakeFrames() {
  Codecs& c = *codecs_;
  const VideoSettings& settings = settings_;
  c.picture = av_frame_alloc();
  c.picture->format = c.video->pix_fmt;
  c.picture->width = settings.width;
  c.picture->height = settings.height;
  c.picture->color_range = c.video->color_range;
  c.picture->colorspace = c.video->colorspace;
  c.picture->color_primaries = c.video->color_primaries;
  c.picture->color_trc = c.video->color_trc;
  c.picture->sample_aspect_ratio = {1, 1};
  if (av_frame_get_buffer(c.picture, 0) < 0) return "out of memory";
  // The bars are black, and stay so: only the picture's area is drawn.
  if (settings.lossless) {
    for (int y = 0; y < settings.height; ++y)
      std::memset(c.picture->data[0] + ptrdiff_t(y) * c.picture->linesize[0], 0, size_t(settings.width) * 4);
  } else {
    const int shift = settings.fullChroma ? 0 : 1;
    for (int p = 0; p < 3; ++p) {
      const int rows = p ? settings.height >> shift : settings.height;
      const int bytes = p ? settings.width >> shift : settings.width;
      for (int y = 0; y < rows; ++y)
        std::memset(c.picture->data[p] + ptrdiff_t(y) * c.picture->linesize[p], p ? kBlackChroma : kBlackLuma,
                    size_t(bytes));
    }
  }
  c.sound = av_frame_alloc();
  c.packet = av_packet_alloc();
  if (!c.sound || !c.packet) return "out of memory";
  c.area = PictureIn(settings.width, settings.height);
  c.scaler = std::make_unique<SharpScaler>(c.area.width, c.area.height);
  c.clock = std::make_unique<VideoClock>(settings.rate, settings.fromNs, settings.toNs);
  c.track = std::make_unique<SoundTrack>(c.clock->ZeroNs());
  return {};
}

std::unique_ptr<VideoFile> VideoFile::Open(const VideoSettings& settings, std::string& error) {
  VideoFormat format;
  if (!ChooseVideoFormat(settings, format, error)) return nullptr;
  av_log_set_level(AV_LOG_ERROR);
  std::unique_ptr<VideoFile> file(new VideoFile());
  file->settings_ = settings;
  Codecs& c = *file->codecs_;
  std::string failed;
  if (avformat_alloc_output_context2(&c.container, nullptr, MuxerName(format.container), settings.path.c_str()) < 0 ||
      !c.container)
    failed = "cannot make the container";
  if (failed.empty()) failed = file->OpenPictureEncoder(format);
  if (failed.empty()) failed = file->OpenSoundEncoder(format);
  if (failed.empty()) failed = file->AddStreams();
  if (failed.empty()) failed = file->WriteHeader(format);
  if (failed.empty()) failed = file->MakeFrames();
  if (!failed.empty()) {
    error = "--video " + settings.path + ": " + failed;
    file->Discard();
    return nullptr;
  }
  c.wallStart = std::chrono::steady_clock::now();
  return file;
}

void VideoFile::Fail(const std::string& what, int code) {
  if (failed_) return;
  failed_ = true;
  // A failed write of the file says so as every other capture does; an encoder's fault says what.
  const AVFormatContext* container = codecs_->container;
  const bool writing = (container && container->pb && container->pb->error < 0) || code == AVERROR(ENOSPC) ||
                       code == AVERROR(EFBIG) || code == AVERROR(EIO) || code == kQuotaExceeded ||
                       code == AVERROR(EROFS) || code == AVERROR(EPIPE);
  if (writing) {
    error_ = "cannot write " + settings_.path + ": " +
             AvError(container && container->pb && container->pb->error < 0 ? container->pb->error : code);
  } else {
    error_ = "--video " + settings_.path + ": " + what + (code < 0 ? ": " + AvError(code) : std::string());
  }
}

namespace {

// Sends one frame (nullptr: the end) to an encoder and writes the packets it gives back, their
// times moved by shift (in the encoder's time base).
int Encode(AVFormatContext* container, AVCodecContext* codec, AVStream* stream, AVFrame* frame, AVPacket* packet,
           int64_t shift = 0) {
  int code = avcodec_send_frame(codec, frame);
  if (code < 0) return code;
  for (;;) {
    code = avcodec_receive_packet(codec, packet);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return 0;
    if (code < 0) return code;
    if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    code = av_interleaved_write_frame(container, packet);
    if (code < 0) return code;
    if (container->pb->error < 0) return container->pb->error;
  }
}

}  // namespace

void VideoFile::AddFrame(const DisplayFrame& frame, const HeadlessHost& host) {
  if (failed_ || finished_ || spanEnded_) return;
  Codecs& c = *codecs_;
  const uint64_t k = given_++;
  c.track->Update(host.AudioOpened(), host.Format(), host.AudioBytes(), frame.timeNs);
  // A frame begun at the span's end or later is not shown; the sound is taken up to it.
  spanEnded_ = c.clock->PastSpan(k);
  if (!WriteSound(false) || spanEnded_) return;
  // The frame's own flags say whether its raster or its palette changed; its width is compared.
  // (The frame that the recorder takes at exit says both changed.)
  if (frame.rasterChanged || frame.paletteChanged || frame.width != c.lastWidth) c.stale = true;
  c.lastWidth = frame.width;
  // Every output frame whose moment falls while this frame is shown.
  while (c.clock->SourceOf(int64_t(frames_)) <= k && c.clock->InSpan(int64_t(frames_))) {
    if (c.stale && !Picture(frame)) return;
    if (!WriteFrame()) return;
    ++frames_;
  }
  if (progress_) DrawProgress(frame.timeNs, false);
}

bool VideoFile::Picture(const DisplayFrame& frame) {
  Codecs& c = *codecs_;
  const int code = av_frame_make_writable(c.picture);
  if (code < 0) {
    Fail("out of memory", code);
    return false;
  }
  const PictureArea& a = c.area;
  if (settings_.lossless) {
    uint8_t* at = c.picture->data[0] + ptrdiff_t(a.y) * c.picture->linesize[0] + ptrdiff_t(a.x) * 4;
    c.scaler->Scale(frame.pixels, frame.width, frame.height, frame.dac, at, c.picture->linesize[0]);
  } else {
    const int shift = settings_.fullChroma ? 0 : 1;
    uint8_t* planes[3];
    for (int p = 0; p < 3; ++p) {
      const int x = p ? a.x >> shift : a.x, y = p ? a.y >> shift : a.y;
      planes[p] = c.picture->data[p] + ptrdiff_t(y) * c.picture->linesize[p] + x;
    }
    c.scaler->ScaleYuv(frame.pixels, frame.width, frame.height, frame.dac, planes, c.picture->linesize,
                       !settings_.fullChroma);
  }
  c.stale = false;
  return true;
}

bool VideoFile::WriteFrame() {
  Codecs& c = *codecs_;
  c.picture->pts = int64_t(frames_);
  const int code = Encode(c.container, c.video, c.videoStream, c.picture, c.packet);
  if (code < 0) {
    Fail("writing the picture failed", code);
    return false;
  }
  return true;
}

bool VideoFile::WriteSound(bool last) {
  Codecs& c = *codecs_;
  SoundTrack& track = *c.track;
  const bool anySize = c.audio->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
  const size_t frameSize = c.audio->frame_size > 0 && !anySize ? size_t(c.audio->frame_size) : 4096;
  // Never past the span's end.
  size_t ready = track.ReadyFrames();
  if (c.clock->EndNs() != INT64_MAX)
    ready = size_t(std::clamp<int64_t>(track.FrameAt(c.clock->EndNs()) - c.soundPts, 0, int64_t(ready)));
  while (ready >= frameSize || (last && ready > 0)) {
    const size_t n = std::min(frameSize, ready);
    ready -= n;
    av_frame_unref(c.sound);
    c.sound->nb_samples = int(n);
    c.sound->format = c.audio->sample_fmt;
    c.sound->sample_rate = c.audio->sample_rate;
    av_channel_layout_copy(&c.sound->ch_layout, &c.audio->ch_layout);
    int code = av_frame_get_buffer(c.sound, 0);
    if (code < 0) {
      Fail("out of memory", code);
      return false;
    }
    const float* in = track.Ready();
    switch (c.audio->sample_fmt) {
      case AV_SAMPLE_FMT_FLTP: {
        auto* left = reinterpret_cast<float*>(c.sound->data[0]);
        auto* right = reinterpret_cast<float*>(c.sound->data[1]);
        for (size_t i = 0; i < n; ++i) left[i] = in[i * 2], right[i] = in[i * 2 + 1];
        break;
      }
      case AV_SAMPLE_FMT_FLT:
        std::memcpy(c.sound->data[0], in, n * 2 * sizeof(float));
        break;
      default: {
        auto* out = reinterpret_cast<int16_t*>(c.sound->data[0]);
        for (size_t i = 0; i < n * 2; ++i)
          out[i] = int16_t(std::lround(std::clamp(in[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
        break;
      }
    }
    c.sound->pts = c.soundPts;
    c.soundPts += int64_t(n);
    track.Consume(n);
    code = Encode(c.container, c.audio, c.audioStream, c.sound, c.packet, c.soundShift);
    if (code < 0) {
      Fail("writing the sound failed", code);
      return false;
    }
  }
  return true;
}

bool VideoFile::Finish(HeadlessHost& host, std::string& error) {
  if (finished_) return !failed_;
  Codecs& c = *codecs_;
  if (!failed_ && frames_ == 0) {
    // Nothing to show (interrupted before the first frame, or a span past the run): a file
    // without a frame is of no use, and some players take it for a broken one.
    Discard();
    removed_ = finished_ = true;
    return true;
  }
  if (!failed_) {
    // The sound runs to the end of the last frame shown, or to the span's end.
    const int64_t endNs = std::min(c.clock->EndNs(), VideoClock::FrameEndNs(given_ - 1));
    if (!spanEnded_) c.track->Update(host.AudioOpened(), host.Format(), host.AudioBytes(), host.NowNs());
    c.track->Finish(std::max<int64_t>(0, c.track->FrameAt(endNs)));
    if (WriteSound(true)) {
      int code = Encode(c.container, c.audio, c.audioStream, nullptr, c.packet, c.soundShift);
      if (code >= 0) code = Encode(c.container, c.video, c.videoStream, nullptr, c.packet);
      if (code < 0) Fail("writing the end failed", code);
    }
    if (!failed_ && !AddChapters(endNs)) Fail("out of memory", AVERROR(ENOMEM));
  }
  if (!failed_) {
    int code = av_write_trailer(c.container);
    if (code >= 0 && c.container->pb->error < 0) code = c.container->pb->error;
    if (code >= 0) code = avio_closep(&c.container->pb);
    c.opened = false;
    if (code < 0) Fail("writing the end failed", code);
  }
  if (progress_) DrawProgress(host.NowNs(), true);
  if (failed_) {
    Discard();
    error = error_;
    finished_ = true;
    return false;
  }
  finished_ = true;
  return true;
}

std::string VideoFile::Outcome() const {
  return settings_.path + (removed_ ? " removed: it had no frame yet" : " finished there");
}

void VideoFile::Scene(std::string_view name, int64_t ns, bool starting) {
  if (starting) {
    chapters_.push_back({std::string(name), ns, -1});
    return;
  }
  for (auto it = chapters_.rbegin(); it != chapters_.rend(); ++it)
    if (it->name == name && it->endNs < 0) {
      it->endNs = ns;
      break;
    }
}

bool VideoFile::AddChapters(int64_t endNs) {
  Codecs& c = *codecs_;
  const int64_t zero = c.clock->ZeroNs();
  for (const Chapter& scene : chapters_) {
    // The part of the scene within the video, on the video's clock.
    const int64_t start = std::max(scene.startNs, zero) - zero;
    const int64_t end = std::min(scene.endNs < 0 ? endNs : scene.endNs, endNs) - zero;
    if (end <= start) continue;
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    auto* list = static_cast<AVChapter**>(
        av_realloc_array(c.container->chapters, c.container->nb_chapters + 1, sizeof(AVChapter*)));
    if (!chapter || !list) {
      av_free(chapter);
      return false;
    }
    c.container->chapters = list;
    chapter->id = int64_t(c.container->nb_chapters) + 1;
    chapter->time_base = kChapterTime;
    chapter->start = start;
    chapter->end = end;
    av_dict_set(&chapter->metadata, "title", scene.name.c_str(), 0);
    list[c.container->nb_chapters++] = chapter;
  }
  return true;
}

void VideoFile::DrawProgress(int64_t demoNs, bool last) {
  Codecs& c = *codecs_;
  const auto now = std::chrono::steady_clock::now();
  if (!last && now - c.lastDrawn < kProgressInterval) return;
  c.lastDrawn = now;
  const double wall = std::chrono::duration<double>(now - c.wallStart).count();
  const double demo = double(demoNs) / 1e9;
  const double total = double(std::max(demoNs, kUsualRunNs)) / 1e9;
  const double speed = wall > 0 ? demo / wall : 0.0;
  const double left = last ? 0.0 : speed > 0 ? (total - demo) / speed : 0.0;
  constexpr int kBarWidth = 30;
  const int filled = last ? kBarWidth : int(kBarWidth * std::min(1.0, demo / total));
  std::string bar(size_t(filled), '#');
  bar.resize(kBarWidth, '.');
  std::fprintf(stderr, "\r[%s] %6.1f s of %.1f s  %5.1fx  %3.0f s left ", bar.c_str(), demo, last ? demo : total, speed,
               left);
  if (last) std::fputc('\n', stderr);
  std::fflush(stderr);
}
