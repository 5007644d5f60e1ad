// voranthe-record: the program on the headless host, with its captures.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "driver/program.h"
#include "hosts/host_headless.h"
#include "runtime/pc.h"
#include "tools/recorder/capture.h"
#include "tools/recorder/video.h"
#include "tools/recorder/wav.h"

namespace {

struct Options {
  std::string keys = "6";
  std::string framesDir;
  std::string scene;
  std::string textFile;
  std::string audioFile;
  bool timeline = false;
  bool stats = false;
  bool audioDevice = true;
  size_t heapBytes = kDefaultHeapBytes;
  std::map<std::string, uint16_t> faults;
  std::string exportDir;
  VideoSettings video;     // --video, --video-size, --lossless
  bool videoSized = false;
};

void Usage() {
  std::fprintf(stderr,
               "usage: voranthe-record [--keys STR] [--frames DIR] [--scene NAME] [--text FILE]\n"
               "                       [--audio FILE] [--timeline] [--stats] [--no-audio-device]\n"
               "                       [--heap BYTES] [--fail KITOP=CODE] [--export-pictures DIR]\n"
               "                       [--video FILE.mkv|.mp4|.webm] [--video-size WxH] [--lossless]\n");
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "voranthe-record: %s needs a value\n", arg.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--keys") {
      if (!value(o.keys)) return false;
    } else if (arg == "--frames") {
      if (!value(o.framesDir)) return false;
    } else if (arg == "--scene") {
      if (!value(o.scene)) return false;
    } else if (arg == "--text") {
      if (!value(o.textFile)) return false;
    } else if (arg == "--audio") {
      if (!value(o.audioFile)) return false;
    } else if (arg == "--timeline") {
      o.timeline = true;
    } else if (arg == "--stats") {
      o.stats = true;
    } else if (arg == "--no-audio-device") {
      o.audioDevice = false;
    } else if (arg == "--heap") {
      if (!value(v)) return false;
      char* end = nullptr;
      const unsigned long long bytes = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end || bytes > (1ull << 32)) {
        std::fprintf(stderr, "voranthe-record: --heap takes a number of bytes\n");
        return false;
      }
      o.heapBytes = size_t(bytes);
    } else if (arg == "--fail") {
      if (!value(v)) return false;
      const size_t eq = v.find('=');
      char* end = nullptr;
      const unsigned long code = eq == std::string::npos ? 0 : std::strtoul(v.c_str() + eq + 1, &end, 10);
      if (eq == std::string::npos || eq == 0 || !end || *end || code > 21) {
        std::fprintf(stderr, "voranthe-record: --fail takes KITOP=CODE with a kit error code 0..21\n");
        return false;
      }
      o.faults[v.substr(0, eq)] = uint16_t(code);
    } else if (arg == "--export-pictures") {
      if (!value(o.exportDir)) return false;
    } else if (arg == "--video") {
      if (!value(o.video.path)) return false;
    } else if (arg == "--video-size") {
      if (!value(v)) return false;
      std::string error;
      if (!ParseVideoSize(v, o.video.width, o.video.height, error)) {
        std::fprintf(stderr, "voranthe-record: %s\n", error.c_str());
        return false;
      }
      o.videoSized = true;
    } else if (arg == "--lossless") {
      o.video.lossless = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      std::exit(0);
    } else {
      std::fprintf(stderr, "voranthe-record: unknown option %s\n", arg.c_str());
      Usage();
      return false;
    }
  }
  return true;
}

int ExportPictures(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const EmbeddedPicture* picture : kEmbeddedPictures) {
    const std::string path = dir + "/" + picture->name + ".pcx";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(picture->data), picture->length);
    if (!out) {
      std::fprintf(stderr, "voranthe-record: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

// One named procedure's span on the timeline.
struct TimelineEntry {
  int64_t startNs, endNs;
  std::string name;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (!options.exportDir.empty()) return ExportPictures(options.exportDir);

  HeadlessHost host;
  std::vector<HeadlessHost::ScriptedKey> keys;
  std::string error;
  if (!HeadlessHost::ParseKeys(options.keys, keys, error)) {
    std::fprintf(stderr, "voranthe-record: --keys: %s\n", error.c_str());
    return 2;
  }
  host.SetKeys(std::move(keys));
  host.SetAudioDevice(options.audioDevice);

  std::unique_ptr<VideoFile> video;
  if (options.video.path.empty() && (options.videoSized || options.video.lossless)) {
    std::fprintf(stderr, "voranthe-record: --video-size and --lossless need --video FILE\n");
    return 2;
  }
  if (!options.video.path.empty()) {
    video = VideoFile::Open(options.video, error);
    if (!video) {
      std::fprintf(stderr, "voranthe-record: %s\n", error.c_str());
      return 2;
    }
    video->ShowProgress(isatty(2) != 0);
  }

  std::unique_ptr<FrameWriter> frameWriter;
  if (!options.framesDir.empty()) {
    frameWriter = std::make_unique<FrameWriter>(options.framesDir);
    if (!frameWriter->Open(error)) {
      std::fprintf(stderr, "voranthe-record: %s\n", error.c_str());
      return 2;
    }
  }
  FILE* text = nullptr;
  if (!options.textFile.empty()) {
    text = std::fopen(options.textFile.c_str(), "w");
    if (!text) {
      std::fprintf(stderr, "voranthe-record: cannot write %s\n", options.textFile.c_str());
      return 2;
    }
  }

  uint64_t frames = 0;
  std::vector<uint8_t> lastCells;
  host.onFrame = [&](const DisplayFrame& frame) {
    ++frames;
    if (video) video->AddFrame(frame, host);
    if (!options.scene.empty() && frame.scene != options.scene) return;
    if (frameWriter) frameWriter->Add(frame);
    if (text && frame.textMode && frame.textCells) {
      if (lastCells.empty() || std::memcmp(lastCells.data(), frame.textCells, 80 * 25 * 2) != 0) {
        lastCells.assign(frame.textCells, frame.textCells + 80 * 25 * 2);
        std::fprintf(text, "%s\n", TextFrameJson(frame).c_str());
      }
    }
  };
  host.onKeysRanOut = [] {
    std::fprintf(stderr, "voranthe-record: the program waits for a key and none is left to type\n");
  };
  std::vector<TimelineEntry> timeline;
  host.onScene = [&](std::string_view name, int64_t ns, bool starting) {
    if (starting) {
      timeline.push_back({ns, -1, std::string(name)});
      return;
    }
    for (auto it = timeline.rbegin(); it != timeline.rend(); ++it)
      if (it->name == name && it->endNs < 0) {
        it->endNs = ns;
        break;
      }
  };

  const auto wallStart = std::chrono::steady_clock::now();
  int code;
  size_t peakHeap;
  std::string screen;
  {
    Pc pc(host, options.heapBytes);
    pc.kitFaults = options.faults;
    code = RunVoranthe(pc, ModuleChoice{{}, ProgramPath()});
    pc.CaptureFrame("Exit");
    screen = FinalScreenText(pc, isatty(1) != 0);
    peakHeap = pc.heap.peak;
  }
  std::string videoError;
  const bool videoWritten = !video || video->Finish(host, videoError);
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
  std::string framesError;
  if (frameWriter && !frameWriter->Finish(framesError))
    std::fprintf(stderr, "voranthe-record: %s\n", framesError.c_str());
  if (text) std::fclose(text);
  if (!options.audioFile.empty()) {
    AudioFormat format = host.Format();
    std::vector<uint8_t> none;
    if (!host.AudioOpened()) format = AudioFormat{44100, 2, 16};
    if (!WriteWav(options.audioFile, format, host.AudioOpened() ? host.AudioBytes() : none))
      std::fprintf(stderr, "voranthe-record: cannot write %s\n", options.audioFile.c_str());
  }
  if (!videoWritten) {
    std::fprintf(stderr, "voranthe-record: %s\n", videoError.c_str());
    if (code == 0) code = 1;
  }
  if (options.timeline)
    for (const auto& entry : timeline)
      std::fprintf(stderr, "%lld %lld %s\n", static_cast<long long>(entry.startNs / 1000000),
                   static_cast<long long>((entry.endNs < 0 ? host.NowNs() : entry.endNs) / 1000000),
                   entry.name.c_str());
  if (options.stats) {
    const double demoSeconds = double(host.NowNs()) / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr,
                 "demo time: %.3f s\nwall time: %.3f s\nspeed: %.1fx\nframes: %llu\npeak heap: %zu bytes\n"
                 "peak memory: %.1f MB\n",
                 demoSeconds, wallSeconds, wallSeconds > 0 ? demoSeconds / wallSeconds : 0.0,
                 static_cast<unsigned long long>(frames), peakHeap, double(usage.ru_maxrss) / 1024);
  }
  return code;
}
