// The SDL host's sound output: the sound card's stream played on the machine's audio device.
#include <SDL.h>

#include "hosts/host_sdl.h"

void SdlHost::AudioCallback(void* self, uint8_t* stream, int length) {
  auto* host = static_cast<SdlHost*>(self);
  host->audioSource_->Render(stream, size_t(length) / host->audioFrameBytes_);
}

bool SdlHost::OpenAudio(const AudioFormat& format, AudioSource* source) {
  if (!audioReady_ || !source || format.rate <= 0 || (format.channels != 1 && format.channels != 2) ||
      (format.bits != 8 && format.bits != 16))
    return false;
  CloseAudio();
  SDL_AudioSpec want{};
  want.freq = format.rate;
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = Uint8(format.channels);
  // About 20 ms a buffer, a power of two.
  Uint16 samples = 256;
  while (samples < 4096 && samples * 50 < format.rate) samples = Uint16(samples * 2);
  want.samples = samples;
  want.callback = AudioCallback;
  want.userdata = this;
  audioSource_ = source;
  audioFrameBytes_ = size_t(format.channels * format.bits / 8);
  // No allowed changes: SDL converts our format to what the machine plays.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    audioSource_ = nullptr;
    return false;
  }
  audioDevice_ = device;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void SdlHost::CloseAudio() {
  if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
  audioSource_ = nullptr;
}

void SdlHost::LockAudio() {
  if (audioDevice_ != 0) SDL_LockAudioDevice(audioDevice_);
}

void SdlHost::UnlockAudio() {
  if (audioDevice_ != 0) SDL_UnlockAudioDevice(audioDevice_);
}
