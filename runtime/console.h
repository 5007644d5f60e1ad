// The text console: an 80x25 colour text screen with a window, a cursor and the keyboard.
// Positions are 1-based and relative to the window, as the console's callers give them.
#pragma once

#include <cstdint>
#include <string_view>

// Start-up of the console: sets text mode 3 unless a text mode (0..3, or 7) is already set, takes
// the attribute under the cursor, without its blink bit, as the normal attribute and makes it the
// current one, and sets the window to the whole screen.
void ConsoleInit();

// Sets the window to columns x1..x2, rows y1..y2 of the screen and puts the cursor at its top left.
void Window(int x1, int y1, int x2, int y2);
// Moves the cursor to column x, row y of the window.
void GotoXY(int x, int y);
// The cursor's column and row within the window.
int WhereX();
int WhereY();
// Sets the foreground colour (0..15; 16 and above add blink) of the current attribute.
void TextColor(uint8_t colour);
// Sets the background colour (0..7) of the current attribute.
void TextBackground(uint8_t colour);
// The current text attribute (background in the high nibble), and setting it whole.
uint8_t TextAttr();
void SetTextAttr(uint8_t attr);
// Sets the current attribute back to the normal attribute found at start-up.
void NormVideo();
// Clears the window with spaces in the current attribute and puts the cursor at its top left.
void ClrScr();
// Writes code-page-437 text at the cursor, wrapping at the window's right edge and
// scrolling the window at its bottom.
void Write(std::string_view text);
// Writes one code-page-437 character.
void WriteChar(uint8_t ch);
// Writes text, then ends the line (cursor to the window's left edge of the next row).
void WriteLn(std::string_view text = {});
// Sets text mode 3: clears the screen, resets the window to the whole screen and the
// current attribute to the normal attribute found at start-up.
void TextMode3();
// True when a key press is waiting in the keyboard buffer (or a Ctrl+Break is pending).
bool KeyPressed();
// Reads one key without echo, waiting for one if none is buffered. A key without a
// character reads as 0 and then its scan code. Ctrl+Break while waiting echoes ^C, ends
// the line and ends the program with exit code 255.
char ReadKey();
