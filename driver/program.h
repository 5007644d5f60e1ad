// The program from start-up to its exit code, on whatever host the PC is shown.
#pragma once

#include <string>

class Pc;

// Runs the whole program on pc (making it current) and returns the exit code. Every
// ending, the window being closed included, comes back here; the sound is closed on the way.
int RunVoranthe(Pc& pc);

// The text screen as the program leaves it: its rows down to the last non-blank one,
// trailing blanks trimmed, as UTF-8, with ANSI colours when colour is true. Empty when
// the program did not end in text mode, but for a run-time error's report.
std::string FinalScreenText(const Pc& pc, bool colour);
