// --from and --to: the span they name on a run of the program, and the sound card's samples
// that fall in it.
#pragma once

#include <cstdint>
#include <string>

#include "programs/recorder/options.h"
#include "programs/recorder/run.h"

// When scene name starts on a run: its first start on the run's timeline; Driver and Exit, which
// the timeline does not list, at their first frame. -1 when it does not start in that run.
int64_t SceneStartNs(const RunResult& run, const std::string& name);

// The span that from and to name (either may be left out: the run's start, its end), on a run
// of the program with the same keys and options (a scene's start is taken from there). False and
// a one-line error when a scene does not start in that run, when from is not before to, or when
// no frame of the run is taken in the span.
bool ResolveSpan(const SpanMark& from, const SpanMark& to, const RunResult& run, DemoSpan& span, std::string& error);

// The first sample frame that begins at ns or later in a stream opened at openedAtNs: sample
// frame k begins at openedAtNs + k / rate seconds, so the samples of [from, to) are
// FirstSampleAt(from) up to, not including, FirstSampleAt(to). 0 for any ns up to the opening.
int64_t FirstSampleAt(int64_t ns, int64_t openedAtNs, int rate);
