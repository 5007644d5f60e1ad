// voranthe-record: the program on the headless host, with its captures.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "driver/program.h"
#include "hosts/headless/headless_host.h"
#include "programs/recorder/export.h"
#include "programs/recorder/options.h"
#include "programs/recorder/outputs.h"
#include "programs/recorder/report.h"
#include "programs/recorder/run.h"
#include "programs/recorder/span.h"
#include "platform/platform.h"
#include "version.h"

namespace {

// The span of --from and --to, from a run of the program with no outputs (the run is the same
// every time, so a scene starts there when it starts in the recorded run); false and the reason
// when it is not right.
bool MeasureSpan(RecorderOptions& options, std::string& error) {
  RecorderOptions measure = options;
  measure.span = DemoSpan{};
  Outputs none;
  HeadlessHost host;
  const RunResult run = RunRecording(measure, none, host, false);
  return ResolveSpan(options.from, options.to, run, options.span, error);
}

// The run from its outputs to its report; the exit code.
int Record(RecorderOptions options) {
  std::string error = CheckOutputs(options, FindModule(ModuleChoice{options.moduleFile, ProgramPath()}).path);
  if (error.empty() && (!options.from.text.empty() || !options.to.text.empty())) (void)MeasureSpan(options, error);
  if (!error.empty()) {
    Report(error);
    return 2;
  }
  // The final screen goes where no output does.
  FILE* const screenTo = AnOutputIsStandardOutput(options) ? stderr : stdout;

  // Interrupted, the recorder ends the run at the next frame and finishes its files.
  CatchInterruptions();
  Outputs outputs;
  if (!outputs.Open(options, error)) {
    Report(error);
    return 2;
  }
  try {
    HeadlessHost host;
    host.onKeysRanOut = [] { Report("the program waits for a key and none is left to type"); };
    const auto wallStart = std::chrono::steady_clock::now();
    const RunResult run = RunRecording(options, outputs, host, isatty(fileno(screenTo)) != 0);
    // Every output finished: a file whose writing failed is gone, the others end where the run
    // ended.
    const std::vector<std::string> failures = outputs.Finish(host);
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    std::fputs(run.screen.c_str(), screenTo);
    std::fflush(screenTo);
    for (const std::string& failure : failures) Report(failure);
    if (!failures.empty()) return 1;
    if (run.stop == Stop::kSignal) {
      Report(InterruptedLine(run, host.NowNs(), outputs.video ? outputs.video->Outcome() : std::string()));
      return run.code;
    }
    if (options.timeline) std::fputs(TimelineLines(run, host.NowNs(), options.span).c_str(), stderr);
    if (options.stats) std::fputs(StatsLines(run, host.NowNs(), wallSeconds).c_str(), stderr);
    return run.code;
  } catch (const std::system_error& e) {
    // A thread that could not be started where the work cannot do without it.
    outputs.Discard();
    Report(std::string("cannot start a thread: ") + e.code().message());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetUpConsole();
  platform::Arguments args(argc, argv);
  RecorderOptions options;
  std::string error;
  if (!ParseRecorderOptions(args.argc(), args.argv(), options, error)) {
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
  return Record(options);
}
