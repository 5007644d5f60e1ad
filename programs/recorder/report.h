// What the recorder says on standard error: its one-line messages, and the report of a run.
#pragma once

#include <string>

#include "programs/recorder/run.h"

// "voranthe-record: LINE" on standard error.
void Report(const std::string& line);

// The line of a run that a signal stopped: which signal, the last frame and its time, and the
// video that was finished there (empty: none).
std::string InterruptedLine(const RunResult& run, int64_t nowNs, const std::string& videoOutcome);

// --timeline: one line per scene, "start_ms end_ms name" (a scene still running ends at nowNs):
// the scenes that start in span or run across a part of it, each cut to the span.
std::string TimelineLines(const RunResult& run, int64_t nowNs, const DemoSpan& span = {});

// --stats: demo time, wall time, speed, frames, peak heap and peak memory, a line each.
std::string StatsLines(const RunResult& run, int64_t nowNs, double wallSeconds);
