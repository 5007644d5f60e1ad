// The SDL host's sound output: the sound card's stream played on the machine's audio device.
#include <SDL.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstring>

#include "hosts/sdl/sdl_audio.h"

namespace {

#ifndef _WIN32
// ALSA's library reports every device it cannot open on standard error (a machine without a
// sound card gets a page of them while SDL looks for one). Nothing there is for the user: a
// machine without sound plays in silence.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsa);
  // The library stays loaded with its handler (SDL opens the same one).
}
#else
void SilenceAlsa() {}  // Windows has no ALSA
#endif

bool SameFormat(const AudioFormat& a, const AudioFormat& b) {
  return a.rate == b.rate && a.channels == b.channels && a.bits == b.bits;
}

}  // namespace

void SdlAudio::OpenSystem() {
  SilenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec probe{};
  probe.freq = 44100;
  probe.format = AUDIO_S16LSB;
  probe.channels = 2;
  probe.samples = 1024;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &probe, nullptr, 0);
  if (device != 0) SDL_CloseAudioDevice(device);
  ready_ = device != 0;
}

void SdlAudio::Callback(void* self, uint8_t* stream, int length) {
  auto* audio = static_cast<SdlAudio*>(self);
  const size_t frames = size_t(length) / audio->frameBytes_;
  if (audio->stream_)
    audio->stream_->Fill(stream, frames, audio->heardAt_(int64_t(frames) * 1000000000 / audio->format_.rate));
  else std::memset(stream, audio->format_.bits == 8 ? 0x80 : 0, size_t(length));
}

bool SdlAudio::Open(const AudioFormat& format, SoundStream* stream, std::function<int64_t(int64_t bufferNs)> heardAt) {
  if (!ready_ || !stream || format.rate <= 0 || (format.channels != 1 && format.channels != 2) ||
      (format.bits != 8 && format.bits != 16))
    return false;
  if (device_ != 0 && SameFormat(format, format_)) {
    // The device that played before, paused since: it plays this stream now.
    SDL_LockAudioDevice(device_);
    stream_ = stream;
    heardAt_ = std::move(heardAt);
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  CloseDevice();
  SDL_AudioSpec want{};
  want.freq = format.rate;
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = Uint8(format.channels);
  // About 20 ms a buffer, a power of two.
  Uint16 samples = 256;
  while (samples < 4096 && samples * 50 < format.rate) samples = Uint16(samples * 2);
  want.samples = samples;
  want.callback = Callback;
  want.userdata = this;
  stream_ = stream;
  heardAt_ = std::move(heardAt);
  format_ = format;
  frameBytes_ = size_t(format.channels * format.bits / 8);
  // No allowed changes: SDL converts our format to what the machine plays.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    // The program's own message says only that the card failed; this line says why.
    std::fprintf(stderr, "voranthe: cannot open the sound output: %s\n", SDL_GetError());
    stream_ = nullptr;
    return false;
  }
  device_ = device;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void SdlAudio::Close() {
  // The device stays open, paused, until the host goes: closing it waits for the sound
  // system to let go of its stream, which would stall the program for several refreshes
  // (the music stops just before the failure screen).
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  stream_ = nullptr;
  SDL_UnlockAudioDevice(device_);
  SDL_PauseAudioDevice(device_, 1);
}

void SdlAudio::CloseDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  stream_ = nullptr;
}

void SdlAudio::HoldForPause(bool hold) {
  if (hold) {
    heldForPause_ = device_ != 0 && stream_ != nullptr;
    if (heldForPause_) SDL_PauseAudioDevice(device_, 1);
  } else if (heldForPause_) {
    heldForPause_ = false;
    SDL_PauseAudioDevice(device_, 0);
  }
}
