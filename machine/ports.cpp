// The I/O ports of the emulated PC: the port table, and the bus time that a status read takes.
#include "machine/ports.h"

#include <algorithm>
#include <utility>

#include "machine/machine.h"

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
    const int64_t start = Machine::RetraceStartNs(k);
    if (start > ns) return start;
    if (start + kRetraceNs > ns) return start + kRetraceNs;
  }
}

}  // namespace

void PortTable::Register(uint16_t port, Reader read, Writer write) {
  handlers_[port] = Handlers{std::move(read), std::move(write)};
}

uint8_t PortTable::Read(uint16_t port) const {
  const auto it = handlers_.find(port);
  return it != handlers_.end() && it->second.read ? it->second.read() : 0xFF;
}

void PortTable::Write(uint16_t port, uint8_t value) const {
  const auto it = handlers_.find(port);
  if (it != handlers_.end() && it->second.write) it->second.write(value);
}

void OutPortB(uint16_t port, uint8_t value) {
  Machine& machine = CurrentMachine();
  machine.statusPolls = 0;
  machine.ports.Write(port, value);
}

void OutPortW(uint16_t port, uint16_t value) {
  OutPortB(port, uint8_t(value));
  OutPortB(uint16_t(port + 1), uint8_t(value >> 8));
}

uint8_t InPortB(uint16_t port) {
  Machine& machine = CurrentMachine();
  if (port != kInputStatus) {
    machine.statusPolls = 0;
    return machine.ports.Read(port);
  }
  // A loop that only polls the status port sees nothing new until the retrace bit
  // changes, so after two such reads the machine spins on to the next change at once.
  // The machine's own time runs on from read to read: what the host spends showing a
  // picture meanwhile (on the wall clock) is not seen by the polling loop, up to a few
  // milliseconds of it.
  int64_t now = machine.Now();
  if (machine.statusPolls > 0) now = std::max(machine.statusReadNs, now - kHostSlackNs);
  int64_t until = now + kBusReadNs;
  if (++machine.statusPolls > 2) until = std::max(until, NextRetraceEdge(now));
  machine.WaitUntil(until);
  machine.statusReadNs = until;
  return machine.ports.Read(port);
}
