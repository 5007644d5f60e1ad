// How fast the cards mix the demo's tune: seconds of music per second of work. The Gravis
// Ultrasound path has to mix at least 200 times faster than real time.
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "runtime/pc.h"
#include "runtime/soundkit.h"
#include "runtime/soundkitstate.h"
#include "sound/settings.h"
#include "hosts/headless/headless_host.h"
#include "tests/testing.h"

namespace {

// The slowest the Gravis Ultrasound may mix, in seconds of music per second.
constexpr double kGravisTarget = 200.0;
// Music mixed per call of the card's stream, as the host's audio output asks for it.
constexpr double kChunkSeconds = 0.1;

void MixTune(benchmark::State& state, int deviceIndex, uint16_t mixRate, uint16_t mode, double target) {
  HeadlessHost host;
  Pc pc(host);
  PcScope scope(pc);
  SoundDevice& device = SoundDeviceTable()[deviceIndex];
  const ModulePlayer& player = kModulePlayerTable[0];
  KitModule* module = nullptr;
  if (TimerOpen() || DeviceInit(device, mixRate, mode) || PlayerInit(player, device) ||
      PlayerLoad(player, ModulePath(), device, module) || DeviceOpenChannels(device, module->channelCount) ||
      PlayerStart(player, module, 0, module->channelCount, 0, 32767) || PlayerAttachTimer(player)) {
    state.SkipWithError("cannot play voranthe.s3m from the build directory");
    return;
  }
  SoundKit& kit = SoundKitOf(pc);
  const size_t frames = size_t(kit.format.rate * kChunkSeconds);
  std::vector<uint8_t> out(frames * size_t(kit.format.channels * kit.format.bits / 8));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    kit.stream->Render(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double music = double(state.iterations()) * kChunkSeconds;
  state.counters["x_real_time"] = benchmark::Counter(music, benchmark::Counter::kIsRate);
  if (work > 0 && music / work < target) state.SkipWithError("mixes slower than its target");
  SoundKitShutdown(pc);
}

}  // namespace

BENCHMARK_CAPTURE(MixTune, GravisUltrasound, 0, 44100, kMode8Bit, kGravisTarget)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MixTune, SoundBlaster, 3, kSoundBlasterMixRate, kMode8Bit | kModeMono, 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MixTune, ProAudioSpectrum, 1, 22050, kMode8Bit | kModeMono, 0.0)->Unit(benchmark::kMicrosecond);
