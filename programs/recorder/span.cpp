// Finding the span of --from and --to on a run, and its samples.
#include "programs/recorder/span.h"

#include <algorithm>
#include <cstdio>

namespace {

// A moment as the messages show it: seconds with milliseconds.
std::string Seconds(int64_t ns) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f s", double(ns) / 1e9);
  return text;
}

// An end of the span as the messages name it: "--from PlasmaScene (29.435 s)", "--to 12".
std::string Named(const char* option, const SpanMark& mark, int64_t ns) {
  const std::string named = std::string(option) + " " + mark.text;
  return mark.scene.empty() ? named : named + " (" + Seconds(ns) + ")";
}

// The moment mark names on run; false and the error when its scene does not start there.
bool MomentOf(const char* option, const SpanMark& mark, const RunResult& run, int64_t& ns, std::string& error) {
  if (mark.scene.empty()) {
    ns = mark.ns;
    return true;
  }
  ns = SceneStartNs(run, mark.scene);
  if (ns >= 0) return true;
  error = std::string(option) + " " + mark.scene + ": that scene does not run with these keys and options";
  return false;
}

}  // namespace

int64_t SceneStartNs(const RunResult& run, const std::string& name) {
  for (const TimelineEntry& entry : run.timeline)
    if (entry.name == name) return entry.startNs;
  const auto first = run.firstFrameNs.find(name);
  return first == run.firstFrameNs.end() ? -1 : first->second;
}

bool ResolveSpan(const SpanMark& from, const SpanMark& to, const RunResult& run, DemoSpan& span, std::string& error) {
  DemoSpan named;
  if (!from.text.empty() && !MomentOf("--from", from, run, named.fromNs, error)) return false;
  if (!to.text.empty() && !MomentOf("--to", to, run, named.toNs, error)) return false;
  const std::string fromText = from.text.empty() ? "the start" : Named("--from", from, named.fromNs);
  const std::string toText = to.text.empty() ? "the end" : Named("--to", to, named.toNs);
  if (named.fromNs >= named.toNs) {
    error = fromText + " is not before " + toText + ": the span is empty";
    return false;
  }
  if (std::none_of(run.frameTimes.begin(), run.frameTimes.end(), [&](int64_t ns) { return named.Contains(ns); })) {
    error = "the span from " + fromText + " to " + toText + " holds no frame (the run's frames are at " +
            Seconds(run.frameTimes.empty() ? 0 : run.frameTimes.front()) + " to " +
            Seconds(run.frameTimes.empty() ? 0 : run.frameTimes.back()) + ")";
    return false;
  }
  span = named;
  return true;
}

int64_t FirstSampleAt(int64_t ns, int64_t openedAtNs, int rate) {
  if (ns <= openedAtNs) return 0;
  // The smallest k with openedAtNs + k * 1e9 / rate >= ns.
  const __int128 scaled = static_cast<__int128>(ns - openedAtNs) * rate;
  return int64_t((scaled + 999999999) / 1000000000);
}
