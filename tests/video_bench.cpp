// How fast the recorder writes its captures and video, and how much memory it takes: the scaling
// of one frame, the whole demo to MP4 at 1440x1080 and 640x480, and whole runs of the recorder
// itself as --stats reports them (speed = demo time / wall time; peak memory = peak RSS), with
// both presets and 3840x2160 frames. Goals: --frames with --text at 200x or more; --video at the
// default size within 300 MB at about 5x.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "runtime/pc.h"
#include "driver/program.h"
#include "driver/scene_names.h"
#include "hosts/headless/headless_run.h"
#include "tools/recorder/video.h"

namespace {

// A raster with something on every pixel: diagonal bands of all 256 colours.
std::vector<uint8_t> BusyRaster(int width) {
  std::vector<uint8_t> raster(size_t(width) * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < width; ++x) raster[size_t(y) * width + x] = uint8_t(x + y / 2);
  return raster;
}

std::vector<uint8_t> GreyRampDac() {
  std::vector<uint8_t> dac(768);
  for (int i = 0; i < 768; ++i) dac[size_t(i)] = uint8_t((i / 3) >> 2);
  return dac;
}

void BM_ScaleYuv(benchmark::State& state) {
  const int rasterWidth = int(state.range(0));
  const int width = int(state.range(1)), height = width * 3 / 4;
  const std::vector<uint8_t> raster = BusyRaster(rasterWidth), dac = GreyRampDac();
  std::vector<uint8_t> y(size_t(width) * height), u(y.size()), v(y.size());
  uint8_t* planes[3] = {y.data(), u.data(), v.data()};
  const int strides[3] = {width, width, width};
  SharpScaler scaler(width, height);
  for (auto _ : state) {
    scaler.ScaleYuv(raster.data(), rasterWidth, 400, dac.data(), planes, strides, state.range(2) != 0);
    benchmark::DoNotOptimize(y.data());
  }
}
// Raster width, picture width, 4:2:0 (1) or 4:4:4 (0).
BENCHMARK(BM_ScaleYuv)
    ->Args({320, 1440, 0})
    ->Args({720, 1440, 0})
    ->Args({320, 1440, 1})
    ->Args({720, 1440, 1})
    ->Args({320, 2880, 1})
    ->Args({320, 640, 0})
    ->Args({720, 640, 0});

void BM_ScaleRgb(benchmark::State& state) {
  const int rasterWidth = int(state.range(0));
  const int width = int(state.range(1)), height = width * 3 / 4;
  const std::vector<uint8_t> raster = BusyRaster(rasterWidth), dac = GreyRampDac();
  std::vector<uint8_t> out(size_t(width) * height * 4);
  SharpScaler scaler(width, height);
  for (auto _ : state) {
    scaler.Scale(raster.data(), rasterWidth, 400, dac.data(), out.data(), ptrdiff_t(width) * 4);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ScaleRgb)->Args({320, 1440})->Args({720, 1440});

// The whole demo, as `voranthe-record --video demo.mp4 --video-size WxH` runs it.
void BM_DemoToMp4(benchmark::State& state) {
  const int width = int(state.range(0)), height = width * 3 / 4;
  // The program reads its module from the current directory, as the recorder runs it.
  if (chdir(VORANTHE_BUILD_DIR) != 0) {
    state.SkipWithError("no build directory");
    return;
  }
  const std::string dir = std::string(VORANTHE_BUILD_DIR) + "/test-tmp/video-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  double demoSeconds = 0, wallSeconds = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    VideoSettings settings;
    settings.path = dir + "/demo.mp4";
    settings.width = width;
    settings.height = height;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<VideoFile> video = VideoFile::Open(settings, error);
    if (!video) {
      state.SkipWithError(error.c_str());
      break;
    }
    HeadlessHost host;
    SetKeyScript(host, "6", error);
    host.onFrame = [&](const DisplayFrame& frame) { video->AddFrame(frame, host); };
    RunHeadless(host, [](Pc& pc) { return RunVoranthe(pc); });
    if (!video->Finish(host, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    demoSeconds += double(host.NowNs()) / 1e9;
    frames = video->frames();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::remove_all(dir);
  state.counters["speed"] = wallSeconds > 0 ? demoSeconds / wallSeconds : 0;
  state.counters["frames"] = double(frames);
}
BENCHMARK(BM_DemoToMp4)->Arg(1440)->Arg(640)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A whole run of voranthe-record with arguments (DIR in them: a fresh folder), as its --stats
// reports the speed and the peak memory.
void BM_Recorder(benchmark::State& state, const std::string& args) {
  const std::string dir = std::string(VORANTHE_BUILD_DIR) + "/test-tmp/recorder-bench-" + std::to_string(getpid());
  std::string command = std::string(args);
  for (size_t at; (at = command.find("DIR")) != std::string::npos;) command.replace(at, 3, dir);
  command = "cd '" VORANTHE_BUILD_DIR "' && ./voranthe-record --stats " + command + " 2>&1 >/dev/null";
  double speed = 0, memory = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      state.SkipWithError("cannot run the recorder");
      break;
    }
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
      std::sscanf(line, "speed: %lfx", &speed);
      std::sscanf(line, "peak memory: %lf MB", &memory);
    }
    if (pclose(pipe) != 0) state.SkipWithError("the recorder failed");
  }
  std::filesystem::remove_all(dir);
  state.counters["speed"] = speed;
  state.counters["peak_MB"] = memory;
}
BENCHMARK_CAPTURE(BM_Recorder, frames_and_text, std::string("--frames DIR/frames --text DIR/text.jsonl"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Recorder, mp4_1440x1080, std::string("--video DIR/demo.mp4"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Recorder, mkv_1440x1080, std::string("--video DIR/demo.mkv"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Recorder, webm_1440x1080, std::string("--video DIR/demo.webm"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Recorder, lossless_1440x1080, std::string("--video DIR/demo.mkv --lossless"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
// The presets: 1080p60 MP4 for video sites, and lossless 1600x1200 for archives; and the largest
// frames that people ask for, 3840x2160 with the 4:3 picture between bars.
BENCHMARK_CAPTURE(BM_Recorder, preset_web, std::string("--video DIR/demo.mp4 --preset web"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Recorder, preset_archive, std::string("--video DIR/demo.mkv --preset archive"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Recorder, mp4_3840x2160_60, std::string("--video DIR/demo.mp4 --video-size 3840x2160 --fps 60"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Recorder, lossless_3840x2160,
                  std::string("--video DIR/demo.mkv --lossless --video-size 3840x2160"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
