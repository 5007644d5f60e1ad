// The recorder's command line: its options, their help, and the names that --scene and --fail
// accept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/heapstate.h"
#include "tools/recorder/video.h"

// One end of --from / --to as the command line gives it: a scene's name or a moment.
struct SpanMark {
  std::string text;   // as given; empty: not given
  std::string scene;  // a name of kSceneNames; empty for a moment
  int64_t ns = 0;     // the moment, in nanoseconds of demo time, when scene is empty
};

// The part of the run that the outputs hold, on the demo's clock: the frames taken at fromNs or
// later and before toNs, and the sound card's samples that begin then (span.h says which). The
// whole run by default.
struct DemoSpan {
  int64_t fromNs = 0;
  int64_t toNs = std::numeric_limits<int64_t>::max();
  bool Contains(int64_t ns) const { return ns >= fromNs && ns < toNs; }
  // Whether the span ends before the run does (the run can stop there).
  bool Ends() const { return toNs != std::numeric_limits<int64_t>::max(); }
};

struct RecorderOptions {
  std::string keys = "6";
  std::string framesDir;
  std::string scene;
  SpanMark from, to;  // --from, --to as given
  DemoSpan span;      // what they name, once the program's run has been measured (span.h)
  std::string textFile;
  std::string audioFile;
  std::string moduleFile;  // --module; empty: voranthe.s3m where the program looks for it
  bool timeline = false;
  bool stats = false;
  bool audioDevice = true;
  size_t heapBytes = kDefaultHeapBytes;
  std::map<std::string, uint16_t> faults;
  std::string exportDir;
  VideoSettings video;  // --video and the options of tools/recorder/video_options.h
  bool help = false;
  bool version = false;
};

// The procedures whose frames --scene can choose: the names in frames.tsv.
extern const std::vector<std::string_view> kSceneNames;
// The sound-kit operations that --fail can make fail.
extern const std::vector<std::string_view> kKitOperationNames;

// Reads the command line (each option as --opt VALUE or --opt=VALUE). False and a one-line
// error (naming the valid values where there is a list) when it is not right, --from and --to
// included where both are moments.
bool ParseRecorderOptions(int argc, const char* const* argv, RecorderOptions& options, std::string& error);

// The text of --help: the usage line and every option with what it does.
std::string RecorderHelp();
