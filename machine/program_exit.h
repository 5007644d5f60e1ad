// The program's way out: every ending unwinds to main with its exit code.
#pragma once

// Thrown to end the program with exit code code.
struct ProgramExit {
  int code;
};
