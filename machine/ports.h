// The I/O port space of the emulated PC: the ports' numbers and the table through which its units
// answer them (the CPU's port instructions are in cpu.h).
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

// The VGA ports.
constexpr uint16_t kAttrIndexData = 0x3C0;  // attribute controller index and data in turn (a flip-flop)
constexpr uint16_t kAttrDataRead = 0x3C1;   // attribute controller data, read: the register the index names
constexpr uint16_t kSeqIndex = 0x3C4;       // sequencer index
constexpr uint16_t kSeqData = 0x3C5;        // sequencer data: the register the index names
constexpr uint16_t kDacReadIndex = 0x3C7;   // DAC read index
constexpr uint16_t kDacWriteIndex = 0x3C8;  // DAC write index
constexpr uint16_t kDacData = 0x3C9;        // DAC data: red, green, blue in turn
constexpr uint16_t kGcIndex = 0x3CE;        // graphics controller index
constexpr uint16_t kGcData = 0x3CF;         // graphics controller data
constexpr uint16_t kCrtcIndex = 0x3D4;      // CRT controller index
constexpr uint16_t kCrtcData = 0x3D5;       // CRT controller data
constexpr uint16_t kInputStatus = 0x3DA;    // input status 1: bit 3 vertical retrace; a read resets 3C0h's flip-flop

// The word that OutPortW sends to an index port to set one register: the register's index in the
// low byte, its new value in the high byte (which lands on the data port after it).
constexpr uint16_t IndexedWord(uint8_t index, uint8_t value) { return uint16_t(value << 8 | index); }

// The machine's ports: each unit registers what it does on a read and on a write of its own
// ports. A port that nobody answers reads FFh and ignores what is written.
class PortTable {
 public:
  using Reader = std::function<uint8_t()>;
  using Writer = std::function<void(uint8_t)>;
  // Makes port answer reads with read and writes with write (either may be empty: not answered).
  void Register(uint16_t port, Reader read, Writer write);
  uint8_t Read(uint16_t port) const;
  void Write(uint16_t port, uint8_t value) const;

 private:
  struct Handlers {
    Reader read;
    Writer write;
  };
  std::unordered_map<uint16_t, Handlers> handlers_;
};
