// The emulated PC's hardware: the current machine, the clock's event loop and the display's pictures.
#include "machine/machine.h"

#include <algorithm>
#include <climits>

#include "machine/fonts.h"
#include "machine/scanout.h"

namespace {

// The machine that the program's operations act on.
Machine* current = nullptr;

// Refresh period in nanoseconds, as an exact fraction: 1e9 / 70.086 = 1e12 / 70086.
constexpr int64_t kPeriodNum = 1000000000000LL;
constexpr int64_t kPeriodDen = 70086;

// One read of a port over the ISA bus.
constexpr int64_t kBusReadNs = 1000;

// The next moment at which the retrace bit of port 3DAh changes, after ns.
int64_t NextRetraceEdge(int64_t ns) {
  uint64_t k = 1;
  // Retraces start at RetraceStartNs(k); find the one at or before ns by division.
  const uint64_t guess = uint64_t(double(ns) * kRefreshHz / 1e9);
  k = guess > 1 ? guess - 1 : 1;
  for (;; ++k) {
    const int64_t start = Machine::RetraceStartNs(k);
    if (start > ns) return start;
    if (start + kRetraceNs > ns) return start + kRetraceNs;
  }
}

// The text screen's characters and attributes as the CRT controller reads them from start on,
// into cells (80 x 25 pairs).
void CopyTextCells(const Vga& vga, uint16_t start, std::vector<uint8_t>& cells) {
  cells.resize(kTextCells * 2);
  for (int i = 0; i < kTextCells; ++i) {
    const uint16_t offset = uint16_t((start + i) << 1);
    cells[i * 2] = vga.planes[0][offset];
    cells[i * 2 + 1] = vga.planes[1][offset];
  }
}

}  // namespace

Machine::Machine(Host& h) : host(h) {
  vga.RegisterPorts(ports);
  // Input status 1 follows the display's timing, which the machine keeps: bit 3 vertical retrace,
  // bit 0 display disabled (set during the retrace too), at the time of the read (InPortB). Its
  // read also resets the attribute controller's flip-flop.
  ports.Register(
      kInputStatus,
      [this]() -> uint8_t {
        vga.attr.ResetFlipFlop();
        return InRetrace(statusReadNs_) ? 0x09 : 0x00;
      },
      nullptr);
}

uint8_t Machine::ReadInputStatus() {
  // A loop that only polls the status port sees nothing new until the retrace bit
  // changes, so after two such reads the machine spins on to the next change at once.
  // Every host runs the machine on its own virtual clock, which moves only as the machine
  // waits, so no host's time passes between two reads.
  const int64_t now = Now();
  int64_t until = now + kBusReadNs;
  if (++statusPolls_ > 2) until = std::max(until, NextRetraceEdge(now));
  WaitUntil(until);
  statusReadNs_ = until;
  return ports.Read(kInputStatus);
}

int64_t Machine::RetraceStartNs(uint64_t k) {
  return int64_t((static_cast<__int128>(k) * kPeriodNum + kPeriodDen - 1) / kPeriodDen);
}

bool Machine::InRetrace(int64_t ns) {
  if (ns <= 0) return false;
  const uint64_t k = uint64_t((static_cast<__int128>(ns) * kPeriodDen) / kPeriodNum);
  return k >= 1 && ns - RetraceStartNs(k) < kRetraceNs;
}

void Machine::DisplayFrameNow() {
  // The text mode's cursor and blinking characters change phase every 8 frames.
  const uint64_t phase = framesDisplayed / 8;
  // A host that shows nothing for a while (a seek running ahead) is spared the scan-out; the
  // first picture it wants again is scanned out whole.
  const bool wanted = host.WantsPictures();
  const bool changed = vga.rasterDirty || (!vga.GraphicsMode() && phase != renderedPhase_) || (wanted && rasterStale_);
  renderedPhase_ = phase;
  const int64_t at = RetraceStartNs(framesDisplayed + 1);
  DisplayFrame frame;
  frame.number = framesDisplayed;
  frame.timeNs = at;
  if (!wanted) {
    frame.width = vga.GraphicsMode() ? kGraphicsRasterWidth : kTextRasterWidth;
    rasterStale_ = true;
  } else if (changed || raster_.empty()) {
    frame.width = ScanOut(vga, latchedStart_, framesDisplayed, kTextFont8x16, raster_);
    rasterStale_ = false;
  } else {
    frame.width = vga.GraphicsMode() ? kGraphicsRasterWidth : kTextRasterWidth;
  }
  // The CRT controller takes the start address for the next picture at this retrace.
  if (latchedStart_ != vga.StartAddress()) vga.rasterDirty = true;
  else vga.rasterDirty = false;
  latchedStart_ = vga.StartAddress();
  frame.rasterChanged = changed;
  frame.paletteChanged = !paletteShown_ || shownPalette_ != vga.dac.entries;
  shownPalette_ = vga.dac.entries;
  paletteShown_ = true;
  frame.height = kRasterLines;
  frame.pixels = raster_.data();
  frame.dac = vga.dac.entries.data();
  frame.textMode = !vga.GraphicsMode();
  frame.biosMode = biosVideoMode;
  if (frame.textMode) {
    CopyTextCells(vga, vga.StartAddress(), textCells_);
    frame.textCells = textCells_.data();
  }
  frame.scene = scene;
  ++framesDisplayed;
  host.FrameDisplayed(frame);
}

void Machine::CaptureFrame(std::string_view label) {
  DisplayFrame frame;
  frame.number = framesDisplayed;
  frame.timeNs = Now();
  std::vector<uint8_t> raster;
  frame.width = ScanOut(vga, vga.StartAddress(), framesDisplayed, kTextFont8x16, raster);
  frame.height = kRasterLines;
  frame.pixels = raster.data();
  frame.dac = vga.dac.entries.data();
  frame.textMode = !vga.GraphicsMode();
  frame.biosMode = biosVideoMode;
  std::vector<uint8_t> cells;
  CopyTextCells(vga, vga.StartAddress(), cells);
  if (frame.textMode) frame.textCells = cells.data();
  frame.scene = label;
  host.FrameDisplayed(frame);
}

void Machine::WaitUntil(int64_t ns) {
  for (;;) {
    host.PollInput(*this);
    const int64_t now = host.NowNs();
    while (RetraceStartNs(framesDisplayed + 1) <= now) DisplayFrameNow();
    if (now >= ns) return;
    const int64_t next = std::min({ns, RetraceStartNs(framesDisplayed + 1), host.NextInputNs()});
    host.SleepUntil(std::max(next, now));
  }
}

void Machine::WaitForKey() {
  for (;;) {
    host.PollInput(*this);
    if (!keyboard.Empty() || keyboard.breakPending || keyboard.pendingScan >= 0) return;
    if (host.InputExhausted()) host.KeysRanOut();
    const int64_t now = host.NowNs();
    WaitUntil(std::min(host.NextInputNs(), RetraceStartNs(framesDisplayed + 1)));
    if (host.NowNs() == now) WaitUntil(now + 1000000);
  }
}

Machine& CurrentMachine() { return *current; }

MachineScope::MachineScope(Machine& machine) : previous_(current) { current = &machine; }
MachineScope::~MachineScope() { current = previous_; }

SceneScope::SceneScope(const char* name) : previous_(CurrentMachine().scene) {
  Machine& machine = CurrentMachine();
  machine.scene = name;
  machine.host.SceneStarted(name, machine.Now());
}

SceneScope::~SceneScope() {
  Machine& machine = CurrentMachine();
  machine.host.SceneEnded(machine.scene, machine.Now());
  machine.scene = previous_;
}
