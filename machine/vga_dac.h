// The VGA's DAC: 256 colours of 6-bit red, green and blue, written and read in turn.
#pragma once

#include <cstdint>

#include "machine/palette.h"

class PortTable;

struct Dac {
  Palette entries{};  // entry x 3 + component: red, green, blue, each 0..63
  int writePos = 0;   // the next component written through 3C9h: entry x 3 + component
  int readPos = 0;    // the next component read through 3C9h

  // Answers the read index 3C7h and the write index 3C8h (each sets its entry; writes only) and the
  // data port 3C9h, whose every access advances its position, wrapping after entry 255.
  void RegisterPorts(PortTable& ports);
};
