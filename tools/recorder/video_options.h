// The recorder's video options: what each sets, its help, and the presets that fill in the rest.
#pragma once

#include <string>
#include <string_view>

#include "tools/recorder/video_settings.h"

// Sets one video option from its value (empty for --lossless): --video, --video-size, --fps,
// --chroma, --lossless or --preset. False and a one-line error when the value is not right.
bool SetVideoOption(VideoSettings& settings, std::string_view option, const std::string& value, std::string& error);
// After the whole command line: a preset's settings where no option set them; false and a
// one-line error when a video option was given without --video, or a preset's container is not
// the file's.
bool FinishVideoOptions(VideoSettings& settings, std::string& error);
// What --help says of a video option.
const char* VideoOptionHelp(std::string_view option);

// The frame of --preset archive: the largest whole-number scale of the 320-pixel modes' raster
// shown at 4:3 (1600x1200 for each step) that fits within 3840x2160.
void ArchiveSize(int& width, int& height);
