// The modules the composer makes: the demo's tune, and small modules for the sound tests.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/compose/s3m.h"

// The tune's channels: drums, bass, lead, arpeggio, pad and the lead's echo.
constexpr int kVorantheChannels = 8;

// The demo's tune, "voranthe.s3m": 8 channels in A minor, two minutes before it returns to its first order.
S3mModule ComposeVoranthe();
std::vector<uint8_t> BuildVorantheModule();

// A short S3M of about four seconds: 4 channels, one pattern, a chip arpeggio over bass and kick, sound all along.
std::vector<uint8_t> BuildTestS3m();

// A small four-channel "M.K." MOD: one pattern of a looping square wave playing a chord, a little over 2 KB.
std::vector<uint8_t> BuildTestMod();
