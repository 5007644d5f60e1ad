// The I/O ports of the emulated PC: the VGA's, with the bus time that a status read takes.
#include "machine/ports.h"

#include <algorithm>

#include "machine/pc.h"

namespace {

// One read of a port over the ISA bus.
constexpr int64_t kBusReadNs = 1000;
// How much of the host's time between two status reads the machine's clock forgives: a
// window's host that sleeps to its deadlines may wake a little late, or be kept off the
// processor for a few milliseconds on a busy machine, and a retrace wait must not miss its
// retrace for that.
constexpr int64_t kHostSlackNs = 4000000;

// The next moment at which the retrace bit of port 3DAh changes, after ns.
int64_t NextRetraceEdge(int64_t ns) {
  uint64_t k = 1;
  // Retraces start at RetraceStartNs(k); find the one at or before ns by division.
  const uint64_t guess = uint64_t(double(ns) * kRefreshHz / 1e9);
  k = guess > 1 ? guess - 1 : 1;
  for (;; ++k) {
    const int64_t start = Pc::RetraceStartNs(k);
    if (start > ns) return start;
    if (start + kRetraceNs > ns) return start + kRetraceNs;
  }
}

}  // namespace

void OutPortB(uint16_t port, uint8_t value) {
  Pc& pc = CurrentPc();
  pc.statusPolls = 0;
  pc.vga.Out(port, value);
}

void OutPortW(uint16_t port, uint16_t value) {
  OutPortB(port, uint8_t(value));
  OutPortB(uint16_t(port + 1), uint8_t(value >> 8));
}

uint8_t InPortB(uint16_t port) {
  Pc& pc = CurrentPc();
  if (port != kInputStatus) {
    pc.statusPolls = 0;
    return pc.vga.In(port, pc.Now());
  }
  // A loop that only polls the status port sees nothing new until the retrace bit
  // changes, so after two such reads the machine spins on to the next change at once.
  // The machine's own time runs on from read to read: what the host spends showing a
  // picture meanwhile (on the wall clock) is not seen by the polling loop, up to a few
  // milliseconds of it.
  int64_t now = pc.Now();
  if (pc.statusPolls > 0) now = std::max(pc.statusReadNs, now - kHostSlackNs);
  int64_t until = now + kBusReadNs;
  if (++pc.statusPolls > 2) until = std::max(until, NextRetraceEdge(now));
  pc.WaitUntil(until);
  pc.statusReadNs = until;
  return pc.vga.In(port, until);
}
