// The emulated PC's hardware: its pieces, the one current machine, and the clock that drives them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/palette.h"
#include "machine/ports.h"
#include "machine/vga.h"

// Display timing of the 256-colour and text modes: 70.086 Hz with a 64 us vertical retrace.
constexpr double kRefreshHz = 70.086;
constexpr int64_t kRetraceNs = 64000;

// The name of the procedure that runs when no other is named: the program's main procedure.
inline constexpr const char* kMainProcedureName = "Driver";

class Machine {
 public:
  explicit Machine(Host& host);
  virtual ~Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  Vga vga;
  Keyboard keyboard;
  PortTable ports;                         // every unit's ports
  uint8_t biosVideoMode = 3;               // the BIOS data area's current video mode
  std::string scene = kMainProcedureName;  // the procedure running now, for the captures
  uint64_t framesDisplayed = 0;            // frames taken by the display so far

  // Nanoseconds since program start.
  int64_t Now() const { return host.NowNs(); }
  // Notes one access of the CPU over the bus other than a read of the input status port: it ends
  // a run of status polls.
  void BusAccess() { statusPolls_ = 0; }
  // The CPU's read of the input status port 3DAh: lets the bus time of the read pass (and, for a
  // loop that only polls the port, the time until its retrace bit changes), then reads it.
  uint8_t ReadInputStatus();
  // Lets time pass up to ns: displays frames at each retrace start, delivers keys.
  void WaitUntil(int64_t ns);
  // Lets time pass until the keyboard buffer holds a key (or a break). When the host has no key
  // left to deliver, the machine tells it (Host::KeysRanOut) and the host decides what follows.
  void WaitForKey();
  // Hands the host one extra picture of the screen as it is now, labelled (the exit frame); it
  // tells both its raster and its palette as changed.
  void CaptureFrame(std::string_view label);
  // Start time of retrace k (k >= 1).
  static int64_t RetraceStartNs(uint64_t k);
  // True while the vertical retrace is in progress at time ns.
  static bool InRetrace(int64_t ns);

 private:
  void DisplayFrameNow();
  int statusPolls_ = 0;       // consecutive reads of 3DAh with nothing between
  int64_t statusReadNs_ = 0;  // the machine's time of the last read of 3DAh
  std::vector<uint8_t> raster_;
  Palette shownPalette_{};     // the DAC as the last displayed frame showed it
  bool paletteShown_ = false;  // a frame has been displayed with shownPalette_
  std::vector<uint8_t> textCells_;
  uint16_t latchedStart_ = 0;
  bool rasterStale_ = false;  // raster_ is older than the picture (the host wanted none)
  uint64_t renderedPhase_ = UINT64_MAX;
};

// The machine that the program's port, memory and timer operations act on.
Machine& CurrentMachine();

// Makes a machine current for its lifetime (the previous one is current again afterwards).
class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

// Names the procedure that runs for its lifetime, for the captures and the timeline.
class SceneScope {
 public:
  explicit SceneScope(const char* name);
  ~SceneScope();
  SceneScope(const SceneScope&) = delete;
  SceneScope& operator=(const SceneScope&) = delete;

 private:
  std::string previous_;
};
