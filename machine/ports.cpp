// The I/O port space of the emulated PC: the table through which its units answer their ports.
#include "machine/ports.h"

#include <utility>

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
