// The containers and codecs that the recorder's video files use, chosen by the file's name.
#pragma once

#include <string>

#include "tools/recorder/video_settings.h"

// The containers and codecs the recorder writes.
enum class Container { kMatroska, kMp4, kWebm };
enum class VideoCodec { kH264, kVp9, kFfv1 };
enum class AudioCodec { kAac, kFlac, kOpus };

// The container and codecs a file name asks for.
struct VideoFormat {
  Container container;
  VideoCodec video;
  AudioCodec audio;
};

// FFmpeg's names of the container's muxer and of the codecs' encoders.
const char* MuxerName(Container container);
const char* EncoderName(VideoCodec codec);
const char* EncoderName(AudioCodec codec);

// The container and codecs for settings (by the file's extension); false and a one-line error
// for an extension the recorder does not write or --lossless outside Matroska.
bool ChooseVideoFormat(const VideoSettings& settings, VideoFormat& format, std::string& error);
