// The card's mixer: renders the playing module into the card's stream, in the card's rate,
// channels and sample size, turning back to the first song position when the song ends.
#include <algorithm>

#include <libopenmpt/libopenmpt.h>

#include "runtime/soundkitstate.h"

namespace {

// True while the music advances: a module started, its channels open and the timer calling
// the player.
bool MusicAdvances(const SoundKit& kit) {
  return kit.playing && kit.timerAttached && kit.channelsOpen > 0 && kit.activeDevice;
}

// Mixes frames sample frames of the playing module into mix; returns how many it mixed
// (fewer only for a song with nothing to play).
size_t MixModule(SoundKit& kit, int16_t* mix, size_t frames) {
  openmpt_module* mpt = kit.playing->mpt;
  const int32_t rate = kit.format.rate;
  const bool mono = kit.format.channels == 1;
  size_t done = 0;
  bool turned = false;  // turned back without mixing anything since
  while (done < frames) {
    const size_t want = frames - done;
    const size_t got = mono ? openmpt_module_read_mono(mpt, rate, want, mix + done)
                            : openmpt_module_read_interleaved_stereo(mpt, rate, want, mix + 2 * done);
    done += got;
    if (got > 0) turned = false;
    const bool pastRange = openmpt_module_get_current_order(mpt) > kit.lastPosition;
    if (got == want && !pastRange) break;
    // The song has passed its end (or the range's): on from the range's first position.
    if (turned) break;
    openmpt_module_set_position_order_row(mpt, kit.firstPosition, 0);
    turned = true;
  }
  return done;
}

}  // namespace

void CardStream::Render(uint8_t* out, size_t frames) {
  std::lock_guard<std::mutex> lock(kit_.mutex);
  const size_t channels = size_t(kit_.format.channels);
  const size_t samples = frames * channels;
  if (kit_.mix.size() < samples) kit_.mix.resize(samples);
  int16_t* mix = kit_.mix.data();
  const size_t mixed = MusicAdvances(kit_) ? MixModule(kit_, mix, frames) : 0;
  std::fill(mix + mixed * channels, mix + samples, int16_t(0));
  if (kit_.format.bits == 8) {
    // 8-bit cards take the top byte of each sample, as unsigned values around 128.
    for (size_t i = 0; i < samples; ++i) out[i] = uint8_t((mix[i] >> 8) + 128);
  } else {
    for (size_t i = 0; i < samples; ++i) {
      out[2 * i] = uint8_t(uint16_t(mix[i]));
      out[2 * i + 1] = uint8_t(uint16_t(mix[i]) >> 8);
    }
  }
  kit_.framesOut += frames;
}
