// The program from start-up to its exit code, on whatever host the PC is shown.
#pragma once

#include <string>

class Pc;

// The name of the music module the program plays.
constexpr const char* kModuleName = "voranthe.s3m";

// How the program finds its music module.
struct ModuleChoice {
  // The file to play instead (a --module FILE option); empty to look for kModuleName.
  std::string file;
  // The program's own path (ProgramPath()); its folder and ../share/voranthe from there are
  // searched after the current directory. Empty: the current directory only.
  std::string programPath;
};

// What the lookup found.
struct ModuleLookup {
  // The file PlayModule opens: choice.file when given; else the first kModuleName that exists
  // (of whatever kind) in the current directory, beside the program, and in ../share/voranthe
  // from the program's folder; when none exists, kModuleName in the current directory.
  std::string path;
  // Empty when a file was found; else one line that says where the program looked, for under
  // the kit's message.
  std::string lookedIn;
};
ModuleLookup FindModule(const ModuleChoice& choice);

// The running program's own path; empty when it cannot be read.
std::string ProgramPath();

// Runs the whole program on pc (making it current) and returns the exit code. Every
// ending, the window being closed included, comes back here; the sound is closed on the way.
// module says where the music module is found; the default looks in the current directory only,
// as the original program does.
int RunVoranthe(Pc& pc, const ModuleChoice& module = {});

// The text screen as the program leaves it: its rows down to the last non-blank one,
// trailing blanks trimmed, as UTF-8, with ANSI colours when colour is true. Empty when
// the program did not end in text mode, but for a run-time error's report.
std::string FinalScreenText(const Pc& pc, bool colour);
