// Our own bitmap lettering for the text inside the pictures: capitals, digits and a few
// signs on a 5x7 grid, drawn at a whole-number scale (1: 7 rows high, 2: 14 rows high).
#pragma once

#include <string_view>
#include <vector>

#include "tools/picturegen/image.h"

// Width in pixels of text at the scale, with one column of spacing between letters
// (spacing columns scale too) and the given extra gap between letters.
int TextWidth(std::string_view text, int scale = 1, int extraGap = 0);
// Draws text with its top-left corner at (x, y) in colour index; returns the x after it.
int DrawText(Image& image, int x, int y, std::string_view text, uint8_t colour, int scale = 1, int extraGap = 0);
// Draws text centred on column centreX.
void DrawTextCentred(Image& image, int centreX, int y, std::string_view text, uint8_t colour, int scale = 1,
                     int extraGap = 0);

// Text with separate horizontal and vertical scales and a fixed gap in pixels between
// letters (the gap does not scale).
int TextWidthScaled(std::string_view text, int scaleX, int gap);
int DrawTextScaled(Image& image, int x, int y, std::string_view text, uint8_t colour, int scaleX, int scaleY, int gap);

// The largest extra gap between letters with which text still fits in span columns.
int SpreadGap(std::string_view text, int span);
// A line of lettering spread to span columns x1..x2 as nearly as it can, within them.
void DrawSpreadText(Image& image, int x1, int x2, int y, std::string_view text, uint8_t colour);
// Lines of lettering one below the other filling the box x1..x2 x y1..y2: the widest line
// spread to span x1..x2, the others at its letter spacing centred on the same axis, the first
// line's top on row y1, the last one's bottom on row y2 and the rows between shared out evenly.
void DrawSpreadBlock(Image& image, int x1, int x2, int y1, int y2, const std::vector<std::string_view>& lines,
                     uint8_t colour);
