// The text console's state: window, cursor, attributes.
#pragma once

#include <cstdint>

#include "machine/screen.h"

struct ConsoleState {
  // The window, 0-based screen columns and rows, inclusive.
  int left = 0, top = 0, right = kTextColumns - 1, bottom = kTextRows - 1;
  // The current text attribute and the normal one found at start-up.
  uint8_t textAttr = 0x07;
  uint8_t normAttr = 0x07;
  // Cursor position, 0-based screen column and row.
  int cursorX = 0, cursorY = 0;
};
