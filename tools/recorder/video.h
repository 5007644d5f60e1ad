// The recorder's video export, for the recorder's main and its options: each piece in a header
// of its own.
#pragma once

#include "tools/recorder/video_clock.h"
#include "tools/recorder/video_file.h"
#include "tools/recorder/video_format.h"
#include "tools/recorder/video_options.h"
#include "tools/recorder/video_scaler.h"
#include "tools/recorder/video_settings.h"
#include "tools/recorder/video_sound.h"
