// voranthe-record: the program on the headless host, with its captures.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "driver/program.h"
#include "hosts/host_headless.h"
#include "runtime/pc.h"
#include "tools/recorder/capture.h"
#include "tools/recorder/options.h"
#include "tools/recorder/video.h"
#include "tools/recorder/wav.h"

#ifndef VORANTHE_VERSION
#define VORANTHE_VERSION "unknown"
#endif

namespace fs = std::filesystem;

namespace {

// The first SIGINT or SIGTERM while the recorder runs (0: none).
volatile std::sig_atomic_t gSignal = 0;

void OnSignal(int signal) {
  if (!gSignal) gSignal = signal;
}

void Report(const std::string& line) { std::fprintf(stderr, "voranthe-record: %s\n", line.c_str()); }

// Writes the embedded pictures as PCX files; 0, or 1 after the first failed write (whose file
// is removed), 2 when the folder cannot be made.
int ExportPictures(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    Report(CannotWrite(dir, ec ? ec.value() : ENOTDIR));
    return 2;
  }
  for (const EmbeddedPicture* picture : kEmbeddedPictures) {
    OutputFile file;
    std::string error;
    if (file.Open(dir + "/" + picture->name + ".pcx", error)) file.Write(picture->data, picture->length);
    if (!file.IsOpen() || !file.Close(error)) {
      Report(error);
      return 1;
    }
  }
  return 0;
}

// Whether an output file can be made at path: its folder exists and is writable, and the path
// is not a folder. Empty, or "cannot write PATH: cause".
std::string CheckOutputFile(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return CannotWrite(path, EISDIR);
  const fs::path parent = fs::path(path).parent_path();
  const std::string folder = parent.empty() ? "." : parent.string();
  if (!fs::is_directory(folder, ec)) return CannotWrite(path, fs::exists(folder, ec) ? ENOTDIR : ENOENT);
  if (access(folder.c_str(), W_OK) != 0) return CannotWrite(path, errno);
  return {};
}

// The folders that making dir would create, innermost first (empty when it exists); false and
// "cannot write DIR: cause" when it cannot be made.
bool FoldersToMake(const std::string& dir, std::vector<fs::path>& made, std::string& error) {
  std::error_code ec;
  fs::path at = fs::absolute(dir, ec);
  while (!at.empty() && !fs::exists(at, ec)) {
    made.push_back(at);
    if (at == at.parent_path()) break;
    at = at.parent_path();
  }
  if (!fs::is_directory(at, ec)) {
    error = CannotWrite(dir, fs::exists(at, ec) ? ENOTDIR : ENOENT);
    return false;
  }
  if (access(at.c_str(), W_OK) != 0) {
    error = CannotWrite(dir, errno);
    return false;
  }
  return true;
}

// One named procedure's span on the timeline.
struct TimelineEntry {
  int64_t startNs, endNs;
  std::string name;
};

// The recorder's outputs, made before the run and finished after it.
struct Outputs {
  std::unique_ptr<VideoFile> video;
  std::unique_ptr<FrameWriter> frames;
  std::vector<fs::path> framesFolders;  // folders made for --frames, innermost first
  OutputFile text, audio;

  // Makes every output that options ask for; false and one line when one cannot be made (what
  // was made is removed again).
  bool Open(const RecorderOptions& options, std::string& error);
  // Removes everything Open made.
  void Discard();
  // True once any write has failed.
  bool Failed() const { return (video && video->Failed()) || (frames && frames->Failed()) || text.Failed(); }
};

bool Outputs::Open(const RecorderOptions& o, std::string& error) {
  // Every path first, so that a bad one leaves nothing behind.
  for (const std::string* path : {&o.video.path, &o.textFile, &o.audioFile}) {
    if (path->empty()) continue;
    error = CheckOutputFile(*path);
    if (!error.empty()) return false;
  }
  if (!o.framesDir.empty() && !FoldersToMake(o.framesDir, framesFolders, error)) return false;
  if (!o.video.path.empty()) {
    video = VideoFile::Open(o.video, error);
    if (!video) return false;
    video->ShowProgress(isatty(2) != 0);
  }
  bool made = true;
  if (!o.framesDir.empty()) {
    frames = std::make_unique<FrameWriter>(o.framesDir);
    made = frames->Open(error);
  }
  if (made && !o.textFile.empty()) made = text.Open(o.textFile, error);
  if (made && !o.audioFile.empty()) made = audio.Open(o.audioFile, error);
  if (!made) Discard();
  return made;
}

void Outputs::Discard() {
  video.reset();  // an unfinished video removes itself
  if (frames) frames->Discard();
  frames.reset();
  std::error_code ec;
  for (const fs::path& folder : framesFolders) fs::remove(folder, ec);  // each only when empty
  text.Discard();
  audio.Discard();
}

// Why the run stopped before the program's end.
enum class Stop { kNone, kWriteFailed, kSignal };

}  // namespace

int main(int argc, char** argv) {
  RecorderOptions options;
  std::string error;
  if (!ParseRecorderOptions(argc, argv, options, error)) {
    Report(error);
    return 2;
  }
  if (options.help) {
    std::fputs(RecorderHelp().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("voranthe-record %s\n", VORANTHE_VERSION);
    return 0;
  }
  if (!options.exportDir.empty()) return ExportPictures(options.exportDir);

  HeadlessHost host;
  std::vector<HeadlessHost::ScriptedKey> keys;
  ParseKeyScript(options.keys, keys, error);  // checked with the options
  host.SetKeys(std::move(keys));
  host.SetAudioDevice(options.audioDevice);

  // Interrupted, the recorder ends the run at the next frame and finishes its files.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  Outputs outputs;
  if (!outputs.Open(options, error)) {
    Report(error);
    return 2;
  }
  uint64_t frames = 0;
  std::vector<uint8_t> lastCells;
  Stop stop = Stop::kNone;
  bool running = true;  // frames come from the program (not the exit frame)
  host.onFrame = [&](const DisplayFrame& frame) {
    if (stop != Stop::kNone) return;
    if (running && gSignal) {
      stop = Stop::kSignal;
      throw ProgramExit{128 + gSignal};
    }
    ++frames;
    if (outputs.video) outputs.video->AddFrame(frame, host);
    if (options.scene.empty() || frame.scene == options.scene) {
      if (outputs.frames) outputs.frames->Add(frame);
      if (outputs.text.IsOpen() && frame.textMode && frame.textCells &&
          (lastCells.empty() || std::memcmp(lastCells.data(), frame.textCells, lastCells.size()) != 0)) {
        lastCells.assign(frame.textCells, frame.textCells + 80 * 25 * 2);
        outputs.text.Write(TextFrameJson(frame) + "\n");
      }
    }
    if (running && outputs.Failed()) {
      stop = Stop::kWriteFailed;
      throw ProgramExit{1};
    }
  };
  host.onKeysRanOut = [] { Report("the program waits for a key and none is left to type"); };
  std::vector<TimelineEntry> timeline;
  host.onScene = [&](std::string_view name, int64_t ns, bool starting) {
    if (outputs.video) outputs.video->Scene(name, ns, starting);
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
    code = RunVoranthe(pc, ModuleChoice{options.moduleFile, ProgramPath()});
    running = false;
    if (stop == Stop::kNone) {
      pc.CaptureFrame("Exit");
      screen = FinalScreenText(pc, isatty(1) != 0);
    }
    peakHeap = pc.heap.peak;
  }

  // Every output finished, the first failure kept: its file is gone, the others end where the
  // run ended.
  std::string firstError;
  auto keep = [&](bool ok, const std::string& what) {
    if (!ok && firstError.empty()) firstError = what;
  };
  if (outputs.frames) keep(outputs.frames->Finish(error), error);
  keep(outputs.text.Close(error), error);
  if (outputs.video) keep(outputs.video->Finish(host, error), error);
  if (outputs.audio.IsOpen()) {
    AudioFormat format = host.Format();
    std::vector<uint8_t> none;
    if (!host.AudioOpened()) format = AudioFormat{44100, 2, 16};
    WriteWav(outputs.audio, format, host.AudioOpened() ? host.AudioBytes() : none);
    keep(outputs.audio.Close(error), error);
  }
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
  if (!firstError.empty()) {
    Report(firstError);
    return 1;
  }
  if (stop == Stop::kSignal) {
    char line[200];
    std::snprintf(line, sizeof line, "interrupted by %s: the captures end with frame %llu (%.3f s)",
                  code == 128 + SIGINT ? "SIGINT" : "SIGTERM", static_cast<unsigned long long>(frames),
                  double(host.NowNs()) / 1e9);
    Report(outputs.video ? std::string(line) + ", " + outputs.video->Outcome() : std::string(line));
    return code;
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
