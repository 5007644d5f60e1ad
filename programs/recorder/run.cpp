// Running the program for the recorder: frames to the outputs, the timeline, and the stops.
#include "programs/recorder/run.h"

#include <csignal>
#include <cstring>

#include "machine/program_exit.h"
#include "driver/program.h"
#include "hosts/headless/headless_run.h"
#include "programs/recorder/span.h"
#include "platform/platform.h"

namespace {

// The first SIGHUP, SIGINT or SIGTERM while the recorder runs (0: none).
volatile std::sig_atomic_t gSignal = 0;

void OnSignal(int signal) {
  if (!gSignal) gSignal = signal;
}

// Whether host has pulled every sample frame of the card's stream that begins before ns.
bool SoundPulledTo(const HeadlessHost& host, int64_t ns) {
  // An output opened later begins after ns; one that was closed has played all it will.
  if (!host.AudioOpened() || !host.AudioPlaying()) return true;
  const AudioFormat& format = host.Format();
  const size_t frameBytes = size_t(format.channels * (format.bits / 8));
  return int64_t(host.AudioBytes().size() / frameBytes) >= FirstSampleAt(ns, host.AudioOpenedAtNs(), format.rate);
}

}  // namespace

void CatchInterruptions() { platform::OnInterrupt(OnSignal, true); }

RunResult RunRecording(const RecorderOptions& options, Outputs& outputs, HeadlessHost& host, bool colour) {
  RunResult result;
  std::string error;
  SetKeyScript(host, options.keys, error);  // checked with the options
  host.SetAudioDevice(options.audioDevice);

  const DemoSpan span = options.span;
  std::vector<uint8_t> lastCells;
  bool running = true;  // frames come from the program (not the exit frame)
  host.onFrame = [&](const DisplayFrame& frame) {
    if (result.stop != Stop::kNone) return;
    if (running && gSignal) {
      result.stop = Stop::kSignal;
      result.signal = gSignal;
      throw ProgramExit{128 + gSignal};
    }
    if (running && span.Ends() && frame.timeNs >= span.toNs && SoundPulledTo(host, span.toNs)) {
      result.stop = Stop::kSpanEnd;
      throw ProgramExit{0};
    }
    ++result.frames;
    result.frameTimes.push_back(frame.timeNs);
    result.firstFrameNs.emplace(std::string(frame.scene), frame.timeNs);
    // --video takes no span yet (options.cpp refuses one): it gets every frame.
    if (outputs.video) outputs.video->AddFrame(frame, host);
    if (options.scene.empty() || frame.scene == options.scene) {
      if (outputs.frames && span.Contains(frame.timeNs)) outputs.frames->Add(frame);
      // A text line for each screen that changed from the one before, as in the whole run.
      if (outputs.text.IsOpen() && frame.textMode && frame.textCells &&
          (lastCells.empty() || std::memcmp(lastCells.data(), frame.textCells, lastCells.size()) != 0)) {
        lastCells.assign(frame.textCells, frame.textCells + 80 * 25 * 2);
        if (span.Contains(frame.timeNs)) outputs.text.Write(TextFrameJson(frame) + "\n");
      }
    }
    if (running && outputs.Failed()) {
      result.stop = Stop::kWriteFailed;
      throw ProgramExit{1};
    }
  };
  host.onScene = [&](std::string_view name, int64_t ns, bool starting) {
    if (outputs.video) outputs.video->Scene(name, ns, starting);
    if (starting) {
      result.timeline.push_back({ns, -1, std::string(name)});
      return;
    }
    for (auto it = result.timeline.rbegin(); it != result.timeline.rend(); ++it)
      if (it->name == name && it->endNs < 0) {
        it->endNs = ns;
        break;
      }
  };

  // After a stop the captures take no more frames, the exit frame's neither.
  result.code = RunHeadless(
      host,
      [&](Pc& pc) {
        pc.kitFaults = options.faults;
        const int code = RunVoranthe(pc, ModuleChoice{options.moduleFile, ProgramPath()});
        running = false;
        return code;
      },
      options.heapBytes,
      [&](const Pc& pc) {
        if (result.stop == Stop::kNone) result.screen = FinalScreenText(pc, colour);
        result.peakHeap = pc.heap.peak;
      });
  return result;
}
