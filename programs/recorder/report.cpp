// The recorder's messages and its report of a run.
#include "programs/recorder/report.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "platform/platform.h"

namespace {

// The name of a signal that stops the run.
const char* SignalName(int signal) {
  // Windows has no SIGHUP, so that case is compiled only where the macro exists.
  switch (signal) {
#ifdef SIGHUP
    case SIGHUP:
      return "SIGHUP";
#endif
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
  }
  return "a signal";
}

}  // namespace

// The line goes in as an argument, not as the format, so a % in a file's path prints as it is.
void Report(const std::string& line) { std::fprintf(stderr, "voranthe-record: %s\n", line.c_str()); }

std::string InterruptedLine(const RunResult& run, int64_t nowNs, const std::string& videoOutcome) {
  char line[200];
  std::snprintf(line, sizeof line, "interrupted by %s: the captures end with frame %llu (%.3f s)",
                SignalName(run.signal), static_cast<unsigned long long>(run.frames), double(nowNs) / 1e9);
  // Joined outside the 200-byte buffer, so a long outcome is not cut.
  return videoOutcome.empty() ? std::string(line) : std::string(line) + ", " + videoOutcome;
}

std::string TimelineLines(const RunResult& run, int64_t nowNs, const DemoSpan& span) {
  std::string out;
  char line[200];
  for (const TimelineEntry& entry : run.timeline) {
    const int64_t start = std::max(entry.startNs, span.fromNs);
    // A negative endNs must become nowNs before the cut, or the minimum would pick -1.
    const int64_t end = std::min(entry.endNs < 0 ? nowNs : entry.endNs, span.toNs);
    // With a span of 5 s to 10 s, a scene from 2 s to 5 s is cut to nothing and dropped; one that
    // starts and ends at 5 s stays, as "5000 5000".
    if (!span.Contains(entry.startNs) && start >= end) continue;
    std::snprintf(line, sizeof line, "%lld %lld ", static_cast<long long>(start / 1000000),
                  static_cast<long long>(end / 1000000));
    out += line + entry.name + "\n";
  }
  return out;
}

std::string StatsLines(const RunResult& run, int64_t nowNs, double wallSeconds) {
  const double demoSeconds = double(nowNs) / 1e9;
  char text[400];
  // 10 s of demo in 2 s of wall time gives 5.0x; a zero wall time gives 0.0x instead of a division
  // by zero.
  std::snprintf(text, sizeof text,
                "demo time: %.3f s\nwall time: %.3f s\nspeed: %.1fx\nframes: %llu\npeak heap: %zu bytes\n"
                "peak memory: %.1f MB\n",
                demoSeconds, wallSeconds, wallSeconds > 0 ? demoSeconds / wallSeconds : 0.0,
                static_cast<unsigned long long>(run.frames), run.peakHeap,
                double(platform::PeakMemoryBytes()) / (1024 * 1024));
  return text;
}
