// The window program's command line: its options, their help text and the version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/frame_choice.h"
#include "hosts/common/keyscript.h"
#include "hosts/common/picture_layout.h"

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
  // How the frames reach the screen, how the picture is scaled and its shape.
  frame_choice::PresentMode present = frame_choice::PresentMode::kAuto;
  picture_layout::ScaleMode scale = picture_layout::ScaleMode::kSharp;
  picture_layout::Aspect aspect = picture_layout::Aspect::k4By3;
  // The monitor the window opens on, for full screen too (from 0); -1: the desktop's choice.
  int display = -1;
};

// Where the configuration file is looked for when --config names none: the values of
// XDG_CONFIG_HOME and HOME (nullptr: not set; both: no file).
struct ConfigHome {
  const char* xdgConfigHome = nullptr;
  const char* home = nullptr;
};

// The outcome of reading the command line.
struct CommandLine {
  // -1: run the demo with options; otherwise exit at once with this code after writing out
  // to standard output and err to standard error (--help, --version, a mistake).
  int exitCode = -1;
  std::string out, err;
  WindowOptions options;
};

// Reads the arguments (argv[0] is the program's name): --opt VALUE and --opt=VALUE alike, after
// the settings of the configuration file (--config FILE, else voranthe/voranthe.conf in home's
// folder; none with --no-config, --help or --version), which the command line overrides.
CommandLine ParseWindowCommandLine(int argc, const char* const* argv, const ConfigHome& home = {});

// "voranthe 1.0.0": the program's name and the project's version.
std::string VersionLine(const std::string& program);

// Reads WIDTHxHEIGHT in the grammar of every size option (each side from min to kMaxWindowSideAsked);
// false and a one-line error otherwise.
bool ParseWindowSize(const std::string& text, int minWidth, int minHeight, int& width, int& height, std::string& error);
