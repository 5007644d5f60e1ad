// The text console: writing into the text screen's memory within a window, and reading keys.
#include "runtime/console.h"

#include "machine/program_exit.h"
#include "machine/screen.h"
#include "runtime/bios.h"
#include "runtime/pc.h"

namespace {

// Writes text straight into the character and attribute planes of the current PC's text screen.
// Text passes from Write, WriteLn or WriteChar through Emit, which moves the cursor only in
// ConsoleState; SyncCursor then tells the BIOS once, after the last character. The state holds
// 0-based screen cells, while callers give and get 1-based window positions. A PcScope must be
// alive before any call, since the state belongs to the current PC.
ConsoleState& Con() { return CurrentPc().console; }

// Offset in the text mode's planes of the cell at screen column x, row y (0-based): the
// character in plane 0, its attribute in plane 1.
int CellOffset(int x, int y) { return (y * kTextColumns + x) * 2; }

void PutCell(int x, int y, uint8_t ch, uint8_t attr) {
  Vga& vga = CurrentPc().vga;
  const int offset = CellOffset(x, y);
  vga.planes[0][offset] = ch;
  vga.planes[1][offset] = attr;
  vga.rasterDirty = true;
}

// The window as the whole screen.
void WholeScreenWindow(ConsoleState& c) { c.left = 0, c.top = 0, c.right = kTextColumns - 1, c.bottom = kTextRows - 1; }

void SyncCursor() {
  const ConsoleState& c = Con();
  BiosSetCursorPosition(uint8_t(c.cursorY), uint8_t(c.cursorX));
}

// Scrolls the window up one line, the new bottom line blank in the current attribute.
void ScrollUp() {
  ConsoleState& c = Con();
  Vga& vga = CurrentPc().vga;
  // Going downwards, each row is read before it is overwritten. A window of one row skips this
  // loop and is only blanked.
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x <= c.right; ++x) {
      const int to = CellOffset(x, y), from = CellOffset(x, y + 1);
      vga.planes[0][to] = vga.planes[0][from];
      vga.planes[1][to] = vga.planes[1][from];
    }
  // PutCell also marks the raster dirty, which the plain copies above do not.
  for (int x = c.left; x <= c.right; ++x) PutCell(x, c.bottom, ' ', c.textAttr);
}

void LineFeed() {
  ConsoleState& c = Con();
  if (c.cursorY < c.bottom) ++c.cursorY;
  else ScrollUp();
}

void Emit(uint8_t ch) {
  ConsoleState& c = Con();
  switch (ch) {
    case 7:  // bell: no sound from the console
      return;
    case 8:
      // Backspace only moves the cursor: it erases nothing and stops at the window's left edge.
      if (c.cursorX > c.left) --c.cursorX;
      return;
    case 10:
      // The column stays as it is, so WriteLn sends 13 as well as 10.
      LineFeed();
      return;
    case 13:
      c.cursorX = c.left;
      return;
    default:
      break;
  }
  PutCell(c.cursorX, c.cursorY, ch, c.textAttr);
  // Wraps at once, so the cursor never rests past the right edge. Eighty characters from column 0
  // of a full-width window already end on the next row, and a WriteLn after them leaves that row
  // empty.
  if (++c.cursorX > c.right) {
    c.cursorX = c.left;
    LineFeed();
  }
}

}  // namespace

void ConsoleInit() {
  if (BiosVideoMode() != 7 && BiosVideoMode() > 3) BiosSetVideoMode(3);
  ConsoleState& c = Con();
  c.normAttr = CurrentPc().vga.planes[1][CellOffset(c.cursorX, c.cursorY)] & 0x7F;
  c.textAttr = c.normAttr;
  WholeScreenWindow(c);
}

void Window(int x1, int y1, int x2, int y2) {
  // A bad rectangle leaves both the old window and the cursor unchanged.
  if (x1 < 1 || y1 < 1 || x2 > kTextColumns || y2 > kTextRows || x1 > x2 || y1 > y2) return;
  ConsoleState& c = Con();
  c.left = x1 - 1, c.top = y1 - 1, c.right = x2 - 1, c.bottom = y2 - 1;
  c.cursorX = c.left, c.cursorY = c.top;
  SyncCursor();
}

void GotoXY(int x, int y) {
  ConsoleState& c = Con();
  const int sx = c.left + x - 1, sy = c.top + y - 1;
  if (x < 1 || y < 1 || sx > c.right || sy > c.bottom) return;
  c.cursorX = sx, c.cursorY = sy;
  SyncCursor();
}

int WhereX() { return Con().cursorX - Con().left + 1; }
int WhereY() { return Con().cursorY - Con().top + 1; }

void TextColor(uint8_t colour) {
  ConsoleState& c = Con();
  // The old blink bit is dropped unless colour sets it again: attribute 0x1F with colour 0x14
  // gives 0x14 here, then 0x94 with blink.
  c.textAttr = uint8_t((c.textAttr & 0x70) | (colour & 0x8F));
  if (colour & 0x10) c.textAttr |= 0x80;
}

void TextBackground(uint8_t colour) {
  ConsoleState& c = Con();
  c.textAttr = uint8_t((c.textAttr & 0x8F) | ((colour & 0x07) << 4));
}

uint8_t TextAttr() { return Con().textAttr; }
void SetTextAttr(uint8_t attr) { Con().textAttr = attr; }
void NormVideo() { Con().textAttr = Con().normAttr; }

void ClrScr() {
  ConsoleState& c = Con();
  if (BiosVideoMode() <= 3) {
    for (int y = c.top; y <= c.bottom; ++y)
      for (int x = c.left; x <= c.right; ++x) PutCell(x, y, ' ', c.textAttr);
  } else {
    // In a graphics mode the BIOS scroll blanks the window's character cells with the
    // attribute as the colour: 8x8 cells of the 320x200 screen.
    Vga& vga = CurrentPc().vga;
    // The default window is 80 cells or 640 pixels wide, so the loops also stop at the screen's
    // edge.
    for (int y = c.top * 8; y < (c.bottom + 1) * 8 && y < kScreenHeight; ++y)
      for (int x = c.left * 8; x < (c.right + 1) * 8 && x < kScreenWidth; ++x) {
        const uint16_t at = uint16_t(y * kScreenWidth + x);
        vga.ChainedByte(at) = c.textAttr;
      }
    vga.rasterDirty = true;
  }
  c.cursorX = c.left, c.cursorY = c.top;
  SyncCursor();
}

void Write(std::string_view text) {
  for (char ch : text) Emit(uint8_t(ch));
  SyncCursor();
}

void WriteChar(uint8_t ch) {
  Emit(ch);
  SyncCursor();
}

void WriteLn(std::string_view text) {
  for (char ch : text) Emit(uint8_t(ch));
  Emit(13);
  Emit(10);
  SyncCursor();
}

void TextMode3() {
  Pc& pc = CurrentPc();
  BiosSetVideoMode(3);
  ConsoleState& c = pc.console;
  WholeScreenWindow(c);
  c.textAttr = c.normAttr;
  c.cursorX = 0, c.cursorY = 0;
  SyncCursor();
}

bool KeyPressed() {
  Pc& pc = CurrentPc();
  // Takes in new host input first, so a loop that only calls KeyPressed still sees keys arrive.
  pc.host.PollInput(pc);
  return !pc.keyboard.Empty() || pc.keyboard.breakPending || pc.keyboard.pendingScan >= 0;
}

char ReadKey() {
  Pc& pc = CurrentPc();
  Keyboard& kb = pc.keyboard;
  // Second half of a key without a character: its scan code is returned before any waiting or
  // break check.
  if (kb.pendingScan >= 0) {
    const char scan = char(kb.pendingScan);
    kb.pendingScan = -1;
    return scan;
  }
  pc.WaitForKey();
  // Tested before Pop, so a break goes ahead of keys already buffered.
  if (kb.breakPending) {
    kb.breakPending = false;
    Write("^C");
    WriteLn();
    throw ProgramExit{255};
  }
  const KeyPress key = kb.Pop();
  if (key.character == 0) kb.pendingScan = key.scanCode;
  return char(key.character);
}
