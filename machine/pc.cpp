// The emulated PC: the current PC, the clock's event loop and the display's pictures.
#include "machine/pc.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "runtime/bios.h"
#include "machine/fonts.h"
#include "machine/scanout.h"

namespace {

// The PC that the program's operations act on.
Pc* current = nullptr;

// Refresh period in nanoseconds, as an exact fraction: 1e9 / 70.086 = 1e12 / 70086.
constexpr int64_t kPeriodNum = 1000000000000LL;
constexpr int64_t kPeriodDen = 70086;

}  // namespace

Pc::Pc(Host& h, size_t heapBytes) : host(h) {
  heap.capacity = heapBytes;
  // The machine comes up in text mode 3 at the DOS prompt.
  PcScope scope(*this);
  // BiosSetVideoMode is given no Pc and acts on the current one, so it must run while the scope
  // above makes this machine current.
  BiosSetVideoMode(3);
  framesDisplayed = 0;
}

Pc::~Pc() {
  // The program's memory goes with the machine, whatever the program left allocated.
  for (const auto& [block, size] : heap.blocks) std::free(block);
  heap.blocks.clear();
}

int64_t Pc::RetraceStartNs(uint64_t k) {
  return int64_t((static_cast<__int128>(k) * kPeriodNum + kPeriodDen - 1) / kPeriodDen);
}

bool Pc::InRetrace(int64_t ns) {
  if (ns <= 0) return false;
  // The last retrace begun by ns. Rounding down here matches the rounding up in RetraceStartNs:
  // 14268184 gives 0 and 14268185 gives 1, so the difference below is never negative.
  const uint64_t k = uint64_t((static_cast<__int128>(ns) * kPeriodDen) / kPeriodNum);
  return k >= 1 && ns - RetraceStartNs(k) < kRetraceNs;
}

// The picture is scanned from the start address latched one retrace earlier, so an address written
// meanwhile shows one picture later. An unchanged raster is handed out again without a new scan.
void Pc::DisplayFrameNow() {
  // The text mode's cursor and blinking characters change phase every 8 frames.
  const uint64_t phase = framesDisplayed / 8;
  const bool changed = vga.rasterDirty || (!vga.GraphicsMode() && phase != renderedPhase_);
  renderedPhase_ = phase;
  const int64_t at = RetraceStartNs(framesDisplayed + 1);
  DisplayFrame frame;
  frame.number = framesDisplayed;
  frame.timeNs = at;
  if (changed || raster_.empty()) {
    frame.width = ScanOut(vga, latchedStart_, framesDisplayed, kTextFont8x16, raster_);
  } else {
    frame.width = vga.GraphicsMode() ? kGraphicsRasterWidth : kTextRasterWidth;
  }
  // The CRT controller takes the start address for the next picture at this retrace.
  if (latchedStart_ != vga.StartAddress()) vga.rasterDirty = true;
  else vga.rasterDirty = false;
  // Latched only after the comparison above, which needs the old value: a difference keeps the
  // raster dirty, so the next picture is scanned from the new address.
  latchedStart_ = vga.StartAddress();
  frame.rasterChanged = changed;
  frame.height = kRasterLines;
  frame.pixels = raster_.data();
  frame.dac = vga.dac.data();
  frame.textMode = !vga.GraphicsMode();
  frame.biosMode = biosVideoMode;
  if (frame.textMode) {
    textCells_.resize(80 * 25 * 2);
    for (int i = 0; i < 80 * 25; ++i) {
      // With a start address of 0, cell 81 (row 1, column 1) is at offset 162 in both planes.
      const uint16_t offset = uint16_t((vga.StartAddress() + i) << 1);
      textCells_[i * 2] = vga.planes[0][offset];
      textCells_[i * 2 + 1] = vga.planes[1][offset];
    }
    frame.textCells = textCells_.data();
  }
  frame.scene = scene;
  ++framesDisplayed;
  host.FrameDisplayed(frame);
}

// Shows the screen as it is now, from the live start address, without counting a picture or
// touching the latch. The buffers are local, so the frame's pointers end with this call.
void Pc::CaptureFrame(std::string_view label) {
  DisplayFrame frame;
  frame.number = framesDisplayed;
  frame.timeNs = Now();
  std::vector<uint8_t> raster;
  frame.width = ScanOut(vga, vga.StartAddress(), framesDisplayed, kTextFont8x16, raster);
  frame.height = kRasterLines;
  frame.pixels = raster.data();
  frame.dac = vga.dac.data();
  frame.textMode = !vga.GraphicsMode();
  frame.biosMode = biosVideoMode;
  std::vector<uint8_t> cells(80 * 25 * 2);
  for (int i = 0; i < 80 * 25; ++i) {
    const uint16_t offset = uint16_t((vga.StartAddress() + i) << 1);
    cells[i * 2] = vga.planes[0][offset];
    cells[i * 2 + 1] = vga.planes[1][offset];
  }
  if (frame.textMode) frame.textCells = cells.data();
  frame.scene = label;
  host.FrameDisplayed(frame);
}

// Even when ns is already past, input is polled once and each picture due by now is shown before
// the return.
void Pc::WaitUntil(int64_t ns) {
  for (;;) {
    host.PollInput(*this);
    const int64_t now = host.NowNs();
    while (RetraceStartNs(framesDisplayed + 1) <= now) DisplayFrameNow();
    if (now >= ns) return;
    const int64_t next = std::min({ns, RetraceStartNs(framesDisplayed + 1), host.NextInputNs()});
    host.SleepUntil(std::max(next, now));
  }
}

void Pc::WaitForKey() {
  for (;;) {
    host.PollInput(*this);
    if (!keyboard.Empty() || keyboard.breakPending || keyboard.pendingScan >= 0) return;
    if (host.InputExhausted()) {
      std::fprintf(stderr, "voranthe-record: the program waits for a key and none is left to type\n");
      throw ProgramExit{2};
    }
    const int64_t now = host.NowNs();
    WaitUntil(std::min(host.NextInputNs(), RetraceStartNs(framesDisplayed + 1)));
    // Input already due makes the wait above return at once; 1 ms more moves time on instead of
    // repeating the loop at the same instant.
    if (host.NowNs() == now) WaitUntil(now + 1000000);
  }
}

// Needs a live PcScope: outside one, current is null.
Pc& CurrentPc() { return *current; }

PcScope::PcScope(Pc& pc) : previous_(current) { current = &pc; }
PcScope::~PcScope() { current = previous_; }

SceneScope::SceneScope(const char* name) : previous_(CurrentPc().scene) {
  Pc& pc = CurrentPc();
  pc.scene = name;
  pc.host.SceneStarted(name, pc.Now());
}

SceneScope::~SceneScope() {
  Pc& pc = CurrentPc();
  // The ending scene is reported before the outer name is restored; the outer scene gets no second
  // SceneStarted.
  pc.host.SceneEnded(pc.scene, pc.Now());
  pc.scene = previous_;
}
