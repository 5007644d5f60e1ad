// Synthesises the tune's instruments in double precision and quantises them to sample data.
//
// The tonal voices are sums of harmonics whose frequencies are whole numbers of cycles over the loop, so the
// sample at the loop's end runs on exactly into the sample at its start. The drums use one fixed noise sequence,
// so every build writes the same bytes.
#include "tools/compose/instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// The drums' noise: a 32-bit xorshift generator with a fixed seed, giving values in -1..1.
struct Noise {
  uint32_t state = 0x2545F491u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// One-pole filters, for the drums' noise.
struct LowPass {
  double a;
  double y = 0;
  LowPass(double cutoffHz, double rate) : a(1 - std::exp(-kTwoPi * cutoffHz / rate)) {}
  double Step(double x) { return y += a * (x - y); }
};
struct HighPass {
  LowPass low;
  HighPass(double cutoffHz, double rate) : low(cutoffHz, rate) {}
  double Step(double x) { return x - low.Step(x); }
};

// The sample data at the given peak level (fraction of full scale).
std::vector<int16_t> Quantise(const std::vector<double>& wave, double peak) {
  double highest = 1e-9;
  for (double v : wave) highest = std::max(highest, std::fabs(v));
  std::vector<int16_t> out(wave.size());
  for (size_t i = 0; i < wave.size(); ++i) {
    out[i] = static_cast<int16_t>(std::lround(std::clamp(wave[i] / highest * peak, -1.0, 1.0) * 32767.0));
  }
  return out;
}

// Fades the last samples of a one-shot sound to nothing, so that it ends without a step.
void FadeOutTail(std::vector<double>& wave, size_t length) {
  length = std::min(length, wave.size());
  for (size_t i = 0; i < length; ++i) {
    const double k = static_cast<double>(i) / static_cast<double>(length);
    wave[wave.size() - 1 - i] *= k * k;
  }
}

S3mSample Sample(const char* name, const char* fileName, std::vector<int16_t> data, uint32_t c2spd, bool sixteenBit) {
  S3mSample s;
  s.name = name;
  s.fileName = fileName;
  s.data = std::move(data);
  s.c2spd = c2spd;
  s.sixteenBit = sixteenBit;
  s.volume = 64;
  return s;
}

void SetLoop(S3mSample& s, size_t start, size_t end) {
  s.loop = true;
  s.loopStart = static_cast<uint32_t>(start);
  s.loopEnd = static_cast<uint32_t>(end);
}

// Smooth transition 0..1 over x in 0..1.
double Ease(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(kPi * x);
}

// An envelope falling from `from` to `to` like exp(-x / tau) over x = 0..span, reaching `to` exactly at span.
double Settle(double x, double span, double tau, double from, double to) {
  if (x >= span) return to;
  const double end = std::exp(-span / tau);
  const double k = (std::exp(-x / tau) - end) / (1 - end);
  return to + (from - to) * k;
}

// The metallic part of the hats and the crash: square waves at inharmonic frequencies.
double Metal(double t, double scale) {
  static constexpr double kFreqs[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  double sum = 0;
  for (double f : kFreqs) sum += std::sin(kTwoPi * f * scale * t) >= 0 ? 1.0 : -1.0;
  return sum / 6;
}

// Hats and crash: noise and metal through high-pass filters, with a decay of `tau` seconds.
std::vector<double> Cymbal(double rate, double seconds, double attack, double tau, double highPassHz, double metalScale,
                           double metalMix, uint32_t seed) {
  Noise noise;
  noise.state ^= seed;
  HighPass hp1(highPassHz, rate), hp2(highPassHz, rate);
  LowPass lp(15000.0, rate);
  const size_t n = static_cast<size_t>(rate * seconds);
  std::vector<double> wave(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double source = (1 - metalMix) * noise.Next() + metalMix * Metal(t, metalScale);
    const double env = std::min(1.0, t / attack) * std::exp(-t / tau);
    wave[i] = lp.Step(hp2.Step(hp1.Step(source))) * env;
  }
  FadeOutTail(wave, n / 8);
  return wave;
}

}  // namespace

S3mSample MakeKick() {
  constexpr double kRate = 22050;
  const size_t n = static_cast<size_t>(kRate * 0.40);
  Noise noise;
  LowPass clickTone(3000, kRate);
  std::vector<double> wave(n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch drops fast from a knock to the low body.
    const double freq = 46 + 120 * std::exp(-t / 0.030) + 350 * std::exp(-t / 0.004);
    phase += kTwoPi * freq / kRate;
    const double body = std::sin(phase) * std::exp(-t / 0.20);
    const double click = clickTone.Step(noise.Next()) * std::exp(-t / 0.003) * 0.9;
    wave[i] = std::tanh(1.8 * (body + click));
  }
  FadeOutTail(wave, n / 6);
  return Sample("Kick", "KICK.SMP", Quantise(wave, 0.97), static_cast<uint32_t>(kRate), false);
}

S3mSample MakeSnare() {
  constexpr double kRate = 32000;
  const size_t n = static_cast<size_t>(kRate * 0.32);
  Noise noise;
  noise.state = 0x9E3779B9u;
  HighPass hp(900, kRate);
  LowPass lp(9000, kRate);
  std::vector<double> wave(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tone = 0.55 * std::sin(kTwoPi * 185 * t) * std::exp(-t / 0.045) +
                        0.30 * std::sin(kTwoPi * 330 * t) * std::exp(-t / 0.025);
    const double rattle = lp.Step(hp.Step(noise.Next())) * (0.85 * std::exp(-t / 0.075) + 0.15 * std::exp(-t / 0.2));
    wave[i] = std::tanh(1.5 * (tone + 1.4 * rattle) * std::min(1.0, t / 0.0005));
  }
  FadeOutTail(wave, n / 5);
  return Sample("Snare", "SNARE.SMP", Quantise(wave, 0.97), static_cast<uint32_t>(kRate), false);
}

S3mSample MakeClosedHat() {
  constexpr double kRate = 32000;
  return Sample("Closed hat", "HATC.SMP", Quantise(Cymbal(kRate, 0.08, 0.0004, 0.016, 6500, 1.0, 0.5, 1), 0.95),
                static_cast<uint32_t>(kRate), false);
}

S3mSample MakeOpenHat() {
  constexpr double kRate = 32000;
  return Sample("Open hat", "HATO.SMP", Quantise(Cymbal(kRate, 0.45, 0.0006, 0.13, 6000, 1.0, 0.5, 2), 0.95),
                static_cast<uint32_t>(kRate), false);
}

S3mSample MakeCrash() {
  constexpr double kRate = 32000;
  return Sample("Crash", "CRASH.SMP", Quantise(Cymbal(kRate, 1.7, 0.002, 0.5, 3500, 1.73, 0.35, 3), 0.95),
                static_cast<uint32_t>(kRate), false);
}

S3mSample MakeBass() {
  // One cycle is 128 samples; the filter sweeps over the first 24 cycles, then the tone holds in a 4-cycle loop.
  constexpr int kCycle = 128;
  constexpr int kSweepCycles = 24;
  constexpr int kLoopCycles = 4;
  constexpr int kHarmonics = kCycle / 2 - 1;
  constexpr double kResonance = 3.2;
  const size_t n = static_cast<size_t>(kCycle) * (kSweepCycles + kLoopCycles);
  std::vector<double> wave(n);
  for (size_t i = 0; i < n; ++i) {
    const double cycles = static_cast<double>(i) / kCycle;
    const double cutoff = Settle(cycles, kSweepCycles, 4.5, 22.0, 3.6);  // in harmonics of the note
    const double level = Settle(cycles, kSweepCycles, 8.0, 1.0, 0.72);
    double sum = 0.35 * std::sin(kTwoPi * cycles);  // a little extra fundamental for weight
    for (int k = 1; k <= kHarmonics; ++k) {
      const double x = k / cutoff;
      const double re = 1 - x * x;
      const double im = x / kResonance;
      const double gain = 1 / std::sqrt(re * re + im * im);
      const double shift = std::atan2(-im, re);
      sum += gain / k * std::sin(kTwoPi * k * cycles + shift);
    }
    wave[i] = sum * level * std::min(1.0, static_cast<double>(i) / 24.0);
  }
  S3mSample s = Sample("Resonant bass", "BASS.SMP", Quantise(wave, 0.95),
                       static_cast<uint32_t>(std::lround(kMiddleCHz * kCycle)), true);
  SetLoop(s, static_cast<size_t>(kCycle) * kSweepCycles, n);
  return s;
}

S3mSample MakeLead() {
  // The saw has 256 cycles in the loop and the square 257, so the two beat slowly and the loop closes exactly.
  constexpr int kCycle = 64;
  constexpr int kLoopCycles = 256;
  constexpr size_t kAttack = 2048;
  constexpr size_t kLoop = static_cast<size_t>(kCycle) * kLoopCycles;
  const size_t n = kAttack + kLoop;
  std::vector<double> wave(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    const double bright = Settle(t, kAttack, 400, 22.0, 10.0);  // low-pass corner in harmonics
    const double level = Settle(t, kAttack, 500, 1.0, 0.8);
    double sum = 0;
    for (int k = 1; k < kCycle / 2; ++k) {
      const double tilt = 1 / std::sqrt(1 + std::pow(k / bright, 4));
      sum += tilt / k * std::sin(kTwoPi * k * t / kCycle);
      if (k % 2 == 1) {
        sum += 0.7 * tilt / k * std::sin(kTwoPi * k * t * (kLoopCycles + 1) / kLoop + 1.0);
      }
    }
    wave[i] = sum * level * std::min(1.0, t / 16.0);
  }
  S3mSample s = Sample("Lead", "LEAD.SMP", Quantise(wave, 0.95),
                       static_cast<uint32_t>(std::lround(kMiddleCHz * kCycle)), true);
  SetLoop(s, kAttack, n);
  return s;
}

S3mSample MakePad(bool minor) {
  // The root has 256 cycles in the loop; each chord tone has a whole number of cycles close to its equal-tempered
  // pitch, and each is played by two voices one cycle apart, for a slow chorus. The filter breathes once per loop.
  constexpr int kCycle = 64;
  constexpr int kRootCycles = 256;
  constexpr size_t kLoop = static_cast<size_t>(kCycle) * kRootCycles;
  constexpr size_t kAttack = 6144;
  const size_t n = kAttack + kLoop;
  struct Tone {
    int cycles;
    double level;
  };
  const Tone tones[] = {{128, 0.55}, {256, 1.0}, {minor ? 304 : 323, 0.8}, {384, 0.75}, {512, 0.35}};
  std::vector<double> wave(n, 0.0);
  for (const Tone& tone : tones) {
    for (int detune : {-1, 1}) {
      const int cycles = tone.cycles + detune;
      const double phase0 = 0.37 * cycles;  // spread the voices' starting phases
      for (int k = 1; static_cast<size_t>(k * cycles) * 2 < kLoop; ++k) {
        const double step = kTwoPi * k * cycles / kLoop;
        for (size_t i = 0; i < n; ++i) {
          const double breath = 0.5 + 0.5 * std::sin(kTwoPi * static_cast<double>(i) / kLoop);
          const double corner = 0.018 + 0.022 * breath;  // cycles per sample
          const double f = static_cast<double>(k * cycles) / kLoop;
          const double gain = 1 / (1 + (f / corner) * (f / corner));
          wave[i] += tone.level * gain / k * std::sin(step * static_cast<double>(i) + phase0 * k);
        }
      }
    }
  }
  for (size_t i = 0; i < n; ++i) wave[i] *= Ease(static_cast<double>(i) / kAttack);
  S3mSample s = Sample(minor ? "Pad minor" : "Pad major", minor ? "PADMIN.SMP" : "PADMAJ.SMP", Quantise(wave, 0.95),
                       static_cast<uint32_t>(std::lround(kMiddleCHz * kCycle)), true);
  SetLoop(s, kAttack, n);
  return s;
}

S3mSample MakeChip() {
  constexpr int kCycle = 32;
  constexpr int kCycles = 8;
  constexpr double kDuty = 0.25;
  const size_t n = static_cast<size_t>(kCycle) * kCycles;
  std::vector<double> wave(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / kCycle;
    double sum = 0;
    for (int k = 1; k < kCycle / 2; ++k) {
      sum += 2 / (kPi * k) * std::sin(kPi * k * kDuty) * std::cos(kTwoPi * k * (x - kDuty / 2));
    }
    wave[i] = sum;
  }
  S3mSample s = Sample("Chip", "CHIP.SMP", Quantise(wave, 0.9), static_cast<uint32_t>(std::lround(kMiddleCHz * kCycle)),
                       false);
  SetLoop(s, 0, n);
  return s;
}
