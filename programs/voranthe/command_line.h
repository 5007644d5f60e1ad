// The window program's command line: its options, their help text and the version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/keyscript.h"

// What the command line asks of the window program.
struct WindowOptions {
  // Start in full screen (Alt+Enter still toggles).
  bool fullscreen = false;
  // The window's first size in pixels; 0 x 0 lets the program choose from the desktop's size.
  int windowWidth = 0, windowHeight = 0;
  // Keys typed into the program one every 250 ms from the start, as with the recorder.
  std::vector<ScriptedKey> keys;
  // The music module to play; empty for the usual places.
  std::string module;
  // Report on the window's frames at exit (on standard error).
  bool stats = false;
  // The time of day the random scenes are seeded from (seconds since midnight; negative: the
  // local time at the start).
  double timeOfDay = -1;
  // The frame log's file (empty: none).
  std::string frameLog;
  // Where the demo starts: a scene's name, or else a moment of demo time (ns; negative: the
  // start).
  std::string startScene;
  int64_t startAtNs = -1;
};

// The outcome of reading the command line.
struct CommandLine {
  // -1: run the demo with options; otherwise exit at once with this code after writing out
  // to standard output and err to standard error (--help, --version, a mistake).
  int exitCode = -1;
  std::string out, err;
  WindowOptions options;
};

// Reads the arguments (argv[0] is the program's name): --opt VALUE and --opt=VALUE alike.
CommandLine ParseWindowCommandLine(int argc, const char* const* argv);

// "voranthe 1.0.0": the program's name and the project's version.
std::string VersionLine(const std::string& program);

// Reads WIDTHxHEIGHT in the grammar of every size option (each side from min to kMaxWindowSideAsked);
// false and a one-line error otherwise.
bool ParseWindowSize(const std::string& text, int minWidth, int minHeight, int& width, int& height,
                     std::string& error);
