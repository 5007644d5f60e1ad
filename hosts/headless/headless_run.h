// A whole run of a program on the headless host: its keys from a script, a fresh PC shown on the
// host, and the exit frame. The recorder, the web page's record mode, the frame fingerprints and
// the tests run the demo this way.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "runtime/pc.h"
#include "hosts/headless/headless_host.h"

// Parses keys (the programs' --keys notation) and gives them to host to type; false and error
// (one line) on bad notation, when host keeps the keys it had.
bool SetKeyScript(HeadlessHost& host, const std::string& keys, std::string& error);

// What runs on the PC: the program, which returns its exit code.
using PcProgram = std::function<int(Pc&)>;

// Makes a PC with heapBytes of heap shown on host, runs program on it, then captures the exit
// frame (scene "Exit": the screen as the program leaves it, which host.onFrame sees last).
// finish, when given, then looks at the PC before it goes (its final screen, its heap). Returns
// the program's exit code.
int RunHeadless(HeadlessHost& host, const PcProgram& program, size_t heapBytes = kDefaultHeapBytes,
                const std::function<void(const Pc&)>& finish = {});
