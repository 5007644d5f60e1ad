// The recorder's run: the program on the headless host, every displayed frame into the outputs,
// until the program ends, a write fails or a signal asks it to stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "programs/recorder/options.h"
#include "programs/recorder/outputs.h"

class HeadlessHost;

// Makes SIGHUP, SIGINT and SIGTERM end the run at the next frame (the outputs are finished then).
void CatchInterruptions();

// One named procedure's span on the timeline (endNs -1: still running at the end).
struct TimelineEntry {
  int64_t startNs, endNs;
  std::string name;
};

// Why the run stopped before the program's end (kSpanEnd: at the end of --to's span).
enum class Stop { kNone, kWriteFailed, kSignal, kSpanEnd };

// What a run gives for its report.
struct RunResult {
  int code = 0;  // the program's exit code, 1 for a failed write, 128 + the signal
  Stop stop = Stop::kNone;
  int signal = 0;       // the signal that stopped it, with Stop::kSignal
  uint64_t frames = 0;  // the frames displayed (each given to the video)
  std::string screen;   // the final text screen, when the program ended by itself
  size_t peakHeap = 0;  // the emulated heap's peak, in bytes
  std::vector<TimelineEntry> timeline;
  std::vector<int64_t> frameTimes;              // when each frame was taken, the exit frame's last
  std::map<std::string, int64_t> firstFrameNs;  // when each scene's first frame was taken
};

// Runs the program on host (its keys and audio device set from options) into outputs; the final
// screen with ANSI colours when colour is true. The outputs get what options.span holds; the run
// stops (exit code 0) at the first frame after a span that ends once every sample of the span
// has been pulled.
RunResult RunRecording(const RecorderOptions& options, Outputs& outputs, HeadlessHost& host, bool colour);
