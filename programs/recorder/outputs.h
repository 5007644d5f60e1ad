// The recorder's outputs: checked against each other and the module before the run, made
// before it, and finished or removed after it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "programs/recorder/options.h"
#include "tools/recorder/capture.h"
#include "tools/recorder/video.h"

class HeadlessHost;

// Whether the outputs that options ask for can be made, before any is opened: each path can be
// written as its write needs it (a file that exists writable, else its folder), no output is
// the music module at modulePath (when it exists) and no two outputs are one file, by the file
// and not the spelling (links, "./", ".." followed; /dev/null may take several). Empty, or one
// line that says what is wrong.
std::string CheckOutputs(const RecorderOptions& options, const std::string& modulePath);

// Whether one of the outputs is the file that standard output writes to (not /dev/null): the
// final text screen goes to standard error then.
bool AnOutputIsStandardOutput(const RecorderOptions& options);

// The recorder's outputs, made before the run and finished after it.
struct Outputs {
  std::unique_ptr<VideoFile> video;
  std::unique_ptr<FrameWriter> frames;
  std::vector<std::filesystem::path> framesFolders;  // folders made for --frames, innermost first
  OutputFile text, audio;
  DemoSpan span;  // the part of the run they hold (the WAV's samples are cut to it at the end)

  // Makes every output that options ask for (after CheckOutputs); false and one line when one
  // cannot be made (what was made is removed again).
  bool Open(const RecorderOptions& options, std::string& error);
  // Removes everything Open made.
  void Discard();
  // True once any write has failed.
  bool Failed() const { return (video && video->Failed()) || (frames && frames->Failed()) || text.Failed(); }
  // Finishes every output, the sound's WAV from what the host played in the span: one line for each output
  // that failed (each names its file, which is gone; the others end where the run ended), in
  // the order frames, text, video, audio. Empty when all were written.
  std::vector<std::string> Finish(HeadlessHost& host);
};
