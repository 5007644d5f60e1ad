// How long one frame's scan-out takes, for the 256-colour modes and the text mode.
#include <benchmark/benchmark.h>

#include "machine/fonts.h"
#include "machine/scanout.h"
#include "runtime/bios.h"
#include "tests/testing.h"

namespace {

void BM_ScanOutMode13h(benchmark::State& state) {
  TestPc t(kDefaultHeapBytes, false);
  BiosSetVideoMode(0x13);
  // Neighbouring pixels go to successive planes: pixel 41 lands in plane 1 at offset 41 with 287
  // mod 256 = 31.
  for (int i = 0; i < 65536; ++i) t.pc.vga.planes[i & 3][i] = uint8_t(i * 7);
  std::vector<uint8_t> raster;
  for (auto _ : state) {
    ScanOut(t.pc.vga, 0, 0, kTextFont8x16, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}
BENCHMARK(BM_ScanOutMode13h);

void BM_ScanOutText(benchmark::State& state) {
  TestPc t(kDefaultHeapBytes, false);
  BiosSetVideoMode(3);
  // 80 x 25 cells, with the character codes at plane 0's even offsets. Codes wrap after 255: cell
  // 300 gets 44 at offset 600.
  for (int i = 0; i < 2000; ++i) t.pc.vga.planes[0][i * 2] = uint8_t(i);
  std::vector<uint8_t> raster;
  for (auto _ : state) {
    ScanOut(t.pc.vga, 0, 0, kTextFont8x16, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}
BENCHMARK(BM_ScanOutText);

}  // namespace
