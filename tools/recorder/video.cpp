// Writing the recorder's video file: the container, the encoders, the frames and sound on the
// video's clock, the progress bar.
#include "tools/recorder/video.h"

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

#include "hosts/headless/headless_host.h"
#include "runtime/pc.h"

namespace {

// The video's time base: one refresh of the display, 1000/70086 s, so frame k is at pts k.
constexpr AVRational kFrameTime = {1000, 70086};
constexpr AVRational kFrameRate = {70086, 1000};
// A key frame every two seconds or so, for seeking.
constexpr int kKeyFrameInterval = 140;
// x264's frame threads (see SetPictureOptions).
constexpr int kH264Threads = 4;
// libvpx's threads.
constexpr int kVp9Threads = 8;
// Bit rates of the lossy sound codecs.
constexpr int64_t kAacBitRate = 192000;
constexpr int64_t kOpusBitRate = 160000;
// The length of the usual run (the default keys): the progress bar's guess at the total.
constexpr int64_t kUsualRunNs = 84200000000LL;
// Wall-clock time between two redraws of the progress bar.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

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
  AVFrame* picture = nullptr;   // the frame handed to the video encoder
  AVFrame* sound = nullptr;     // one frame of sound for the audio encoder
  AVPacket* packet = nullptr;
  std::unique_ptr<SharpScaler> scaler;
  std::unique_ptr<SoundTrack> track;
  int64_t soundPts = 0;         // sample frames handed to the audio encoder
  int64_t soundShift = 0;       // added to the sound packets' times (see Open)
  bool created = false;         // avio made the file
  bool opened = false;          // and has it open
  // The last frame's picture, to tell when the next one shows the same.
  std::vector<uint8_t> lastPixels;
  std::vector<uint8_t> lastDac;
  int lastWidth = 0;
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

VideoFile::~VideoFile() {
  if (!finished_) Discard();
}

void VideoFile::Discard() {
  Codecs& c = *codecs_;
  const bool created = c.created;
  codecs_.reset();  // closes the file
  // Only a file of our own goes: never a device or pipe that was named as the output.
  std::error_code ec;
  if (created && std::filesystem::is_regular_file(path_, ec)) std::filesystem::remove(path_, ec);
  codecs_ = std::make_unique<Codecs>();
}

namespace {

// The picture's encoder settings for its codec.
void SetPictureOptions(VideoCodec codec, AVCodecContext* video, AVDictionary** options) {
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
  // Colour at full resolution: 4:2:0 would smear every sharp coloured edge of the raster
  // (a text screen loses 10 dB to it), which no bit rate wins back.
  video->pix_fmt = AV_PIX_FMT_YUV444P;
  video->gop_size = kKeyFrameInterval;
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
void SetSoundOptions(AudioCodec codec, AVCodecContext* audio) {
  switch (codec) {
    case AudioCodec::kAac:
      audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
      audio->bit_rate = kAacBitRate;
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

std::string VideoFile::OpenPictureEncoder(const VideoFormat& format, const VideoSettings& settings) {
  Codecs& c = *codecs_;
  const AVCodec* codec = avcodec_find_encoder_by_name(EncoderName(format.video));
  if (!codec) return std::string("this FFmpeg has no ") + EncoderName(format.video) + " encoder";
  // The display's refresh as the frame rate, exactly.
  c.video = avcodec_alloc_context3(codec);
  c.video->width = settings.width;
  c.video->height = settings.height;
  c.video->time_base = kFrameTime;
  c.video->framerate = kFrameRate;
  c.video->sample_aspect_ratio = {1, 1};
  c.video->thread_count = 0;
  AVDictionary* options = nullptr;
  SetPictureOptions(format.video, c.video, &options);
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
  SetSoundOptions(format.audio, c.audio);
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
  c.videoStream->time_base = kFrameTime;
  c.videoStream->avg_frame_rate = kFrameRate;
  c.videoStream->r_frame_rate = kFrameRate;
  c.audioStream->time_base = c.audio->time_base;
  // Both tracks are the ones a player picks.
  c.videoStream->disposition = AV_DISPOSITION_DEFAULT;
  c.audioStream->disposition = AV_DISPOSITION_DEFAULT;
  return {};
}

std::string VideoFile::WriteHeader(const VideoFormat& format) {
  Codecs& c = *codecs_;
  // The file itself: it must be writable now, before anything runs.
  int code = avio_open(&c.container->pb, path_.c_str(), AVIO_FLAG_WRITE);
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

std::string VideoFile::MakeFrames(const VideoSettings& settings) {
  Codecs& c = *codecs_;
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
  c.sound = av_frame_alloc();
  c.packet = av_packet_alloc();
  if (!c.sound || !c.packet) return "out of memory";
  c.scaler = std::make_unique<SharpScaler>(settings.width, settings.height);
  // Video time 0 is the first retrace, when frame 0 is taken.
  c.track = std::make_unique<SoundTrack>(Pc::RetraceStartNs(1));
  return {};
}

std::unique_ptr<VideoFile> VideoFile::Open(const VideoSettings& settings, std::string& error) {
  VideoFormat format;
  if (!ChooseVideoFormat(settings, format, error)) return nullptr;
  av_log_set_level(AV_LOG_ERROR);
  std::unique_ptr<VideoFile> file(new VideoFile());
  file->path_ = settings.path;
  file->lossless_ = settings.lossless;
  Codecs& c = *file->codecs_;
  std::string failed;
  if (avformat_alloc_output_context2(&c.container, nullptr, MuxerName(format.container), settings.path.c_str()) < 0 ||
      !c.container)
    failed = "cannot make the container";
  if (failed.empty()) failed = file->OpenPictureEncoder(format, settings);
  if (failed.empty()) failed = file->OpenSoundEncoder(format);
  if (failed.empty()) failed = file->AddStreams();
  if (failed.empty()) failed = file->WriteHeader(format);
  if (failed.empty()) failed = file->MakeFrames(settings);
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
                       code == AVERROR(EFBIG) || code == AVERROR(EIO) || code == AVERROR(EDQUOT) ||
                       code == AVERROR(EROFS) || code == AVERROR(EPIPE);
  if (writing) {
    error_ = "cannot write " + path_ + ": " + AvError(container && container->pb && container->pb->error < 0
                                                          ? container->pb->error
                                                          : code);
  } else {
    error_ = "--video " + path_ + ": " + what + (code < 0 ? ": " + AvError(code) : std::string());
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
  if (failed_ || finished_) return;
  Codecs& c = *codecs_;
  c.track->Update(host.AudioOpened(), host.Format(), host.AudioBytes(), frame.timeNs);
  if (!WriteSound(false)) return;
  if (!WriteFrame(frame)) return;
  ++frames_;
  if (progress_) DrawProgress(frame.timeNs, false);
}

bool VideoFile::WriteFrame(const DisplayFrame& frame) {
  Codecs& c = *codecs_;
  const size_t pixelCount = size_t(frame.width) * frame.height;
  // A frame that shows what the last one showed is handed over again as it is.
  const bool same = frame.width == c.lastWidth && !c.lastDac.empty() &&
                    std::memcmp(c.lastDac.data(), frame.dac, 768) == 0 &&
                    std::memcmp(c.lastPixels.data(), frame.pixels, pixelCount) == 0;
  if (!same) {
    int code = av_frame_make_writable(c.picture);
    if (code < 0) {
      Fail("out of memory", code);
      return false;
    }
    if (lossless_) {
      c.scaler->Scale(frame.pixels, frame.width, frame.height, frame.dac, c.picture->data[0], c.picture->linesize[0]);
    } else {
      c.scaler->ScaleYuv(frame.pixels, frame.width, frame.height, frame.dac, c.picture->data, c.picture->linesize);
    }
    c.lastWidth = frame.width;
    c.lastPixels.assign(frame.pixels, frame.pixels + pixelCount);
    c.lastDac.assign(frame.dac, frame.dac + 768);
  }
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
  while (track.ReadyFrames() >= frameSize || (last && track.ReadyFrames() > 0)) {
    const size_t n = std::min(frameSize, track.ReadyFrames());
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
  if (!failed_) {
    // The sound runs to the end of the last frame.
    const int64_t endNs = Pc::RetraceStartNs(frames_ + 1);
    c.track->Update(host.AudioOpened(), host.Format(), host.AudioBytes(), host.NowNs());
    c.track->Finish(c.track->FrameAt(endNs));
    if (WriteSound(true)) {
      int code = Encode(c.container, c.audio, c.audioStream, nullptr, c.packet, c.soundShift);
      if (code >= 0) code = Encode(c.container, c.video, c.videoStream, nullptr, c.packet);
      if (code < 0) Fail("writing the end failed", code);
    }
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
  std::fprintf(stderr, "\r[%s] %6.1f s of %.1f s  %5.1fx  %3.0f s left ", bar.c_str(), demo,
               last ? demo : total, speed, left);
  if (last) std::fputc('\n', stderr);
  std::fflush(stderr);
}
