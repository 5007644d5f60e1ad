// The recorder's command line: its options, their help, and the names that --scene and --fail
// accept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/heapstate.h"
#include "tools/recorder/video.h"

struct RecorderOptions {
  std::string keys = "6";
  std::string framesDir;
  std::string scene;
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
// error (naming the valid values where there is a list) when it is not right.
bool ParseRecorderOptions(int argc, const char* const* argv, RecorderOptions& options, std::string& error);

// The text of --help: the usage line and every option with what it does.
std::string RecorderHelp();
