// The graphics kit's state: the hidden page, the drawing colour, the remembered mode.
#pragma once

#include <cstdint>

struct GfxState {
  uint8_t* hiddenPage = nullptr;  // kScreenBytes from the heap, the screen's layout
  uint8_t drawColour = 15;        // read by FillBox and PutPixel
  uint8_t savedMode = 3;          // the mode RestoreVideoMode sets
  bool modeSaved = false;         // SetGraphicsMode has remembered a mode
};
