// Our own 5x7 bitmap lettering: each glyph is drawn as rows of '#' on a grid up to five wide.
#include "tools/picturegen/lettering.h"

#include <cstring>

namespace {

// One glyph: its seven rows, all of the glyph's own width ('#' = ink).
struct Glyph {
  char ch;
  // Rows must be equally long, because the width is measured on the first one and then used to
  // index all seven.
  const char* rows[7];
};

// The glyphs; a character not listed is drawn as a space.
constexpr Glyph kGlyphs[] = {
    {' ', {"...", "...", "...", "...", "...", "...", "..."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'.', {".", ".", ".", ".", ".", ".", "#"}},
    {',', {"..", "..", "..", "..", "..", ".#", "#."}},
    {':', {".", ".", "#", ".", ".", "#", "."}},
    {'!', {"#", "#", "#", "#", "#", ".", "#"}},
    {'-', {"....", "....", "....", "####", "....", "....", "...."}},
    {'\'', {"#", "#", ".", ".", ".", ".", "."}},
    {'(', {"..#", ".#.", "#..", "#..", "#..", ".#.", "..#"}},
    {')', {"#..", ".#.", "..#", "..#", "..#", ".#.", "#.."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
};

// Searches the table in order and falls back to its first entry, so the space must stay first.
// Lower-case letters have no entry and come out as blanks three columns wide.
const Glyph& GlyphOf(char ch) {
  for (const Glyph& g : kGlyphs)
    if (g.ch == ch) return g;
  return kGlyphs[0];
}

int GlyphWidth(const Glyph& g) { return static_cast<int>(std::strlen(g.rows[0])); }

}  // namespace

// Adds up the scaled glyph widths and puts a gap between letters but none after the last. "RIP" at
// scale 3 with gap 3 is (5 + 3 + 5) * 3 + 2 * 3 = 45.
int TextWidthScaled(std::string_view text, int scaleX, int gap) {
  // Without this, size() - 1 would wrap around for an empty text.
  if (text.empty()) return 0;
  int width = 0;
  for (char ch : text) width += GlyphWidth(GlyphOf(ch)) * scaleX;
  return width + static_cast<int>(text.size() - 1) * gap;
}

// Turns each '#' into a block of scaleX by scaleY pixels. Only ink is written, so the background
// shows through between the strokes. The result is the column just after the last letter with no
// gap added, that is x plus TextWidthScaled; a caller that continues the line has to add its own
// gap.
int DrawTextScaled(Image& image, int x, int y, std::string_view text, uint8_t colour, int scaleX, int scaleY, int gap) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = GlyphOf(text[i]);
    const int w = GlyphWidth(g);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < w; ++col) {
        if (g.rows[row][col] != '#') continue;
        for (int dy = 0; dy < scaleY; ++dy)
          for (int dx = 0; dx < scaleX; ++dx) {
            const int px = x + col * scaleX + dx;
            const int py = y + row * scaleY + dy;
            // Clipping is done per pixel, so text may hang over any edge of the picture and still
            // advance x as usual.
            if (px >= 0 && px < Image::kWidth && py >= 0 && py < Image::kHeight) image.At(px, py) = colour;
          }
      }
    x += w * scaleX;
    if (i + 1 < text.size()) x += gap;
  }
  return x;
}

// The normal gap is one glyph column, which grows with the scale; extraGap is in picture pixels
// and does not. DrawText builds its gap in the same way, and the two must agree or centred text
// would shift.
int TextWidth(std::string_view text, int scale, int extraGap) { return TextWidthScaled(text, scale, scale + extraGap); }

int DrawText(Image& image, int x, int y, std::string_view text, uint8_t colour, int scale, int extraGap) {
  return DrawTextScaled(image, x, y, text, colour, scale, scale, scale + extraGap);
}

// An even width cannot be centred exactly and leans one pixel to the left: 10 columns about 100
// cover 95 to 104, whereas 45 about 66 cover 44 to 88.
void DrawTextCentred(Image& image, int centreX, int y, std::string_view text, uint8_t colour, int scale, int extraGap) {
  DrawText(image, centreX - TextWidth(text, scale, extraGap) / 2, y, text, colour, scale, extraGap);
}

// Finds the largest extra gap at which the text still fits the span at scale 1, or 0 if even the
// normal spacing is too wide. Each step adds one column between every two letters, and that growth
// is what ends the search. "RIP" is 15 columns wide, then 17, 19 and 21, so a span of 20 gives 2.
int SpreadGap(std::string_view text, int span) {
  int gap = 0;
  while (TextWidth(text, 1, gap + 1) <= span) ++gap;
  return gap;
}

void DrawSpreadText(Image& image, int x1, int x2, int y, std::string_view text, uint8_t colour) {
  // The letters at their own widths, the columns left over shared out between them as
  // evenly as whole columns allow, so that the line spans x1..x2 exactly.
  const int span = x2 - x1 + 1;
  const int letters = static_cast<int>(text.size());
  int inked = 0;
  // A single letter has no gap, so this sums the bare glyph widths.
  for (char c : text) inked += TextWidth(std::string_view(&c, 1));
  const int free = span - inked;
  // Sharing out needs a column for each space between letters, and the division below needs at
  // least two letters. When the columns run short, SpreadGap gives 0 and the centred line
  // overhangs the span on both sides.
  if (letters < 2 || free < letters - 1) {
    const int gap = SpreadGap(text, span);
    DrawText(image, x1 + (span - TextWidth(text, 1, gap)) / 2, y, text, colour, 1, gap);
    return;
  }
  int x = x1;
  for (int i = 0; i < letters; ++i) {
    DrawText(image, x, y, text.substr(size_t(i), 1), colour);
    x += TextWidth(text.substr(size_t(i), 1));
    // Each space is the difference of two running totals rounded down, so the rounding never adds
    // up and the spaces total exactly free. With 7 columns for 4 letters the totals are 2, 4 and
    // 7, giving spaces of 2, 2 and 3.
    if (i + 1 < letters) x += (i + 1) * free / (letters - 1) - i * free / (letters - 1);
  }
}

// Fits the widest line to both margins and centres the others with the whole-column gap that suits
// it, so the lines look equally spaced. There must be at least one line, as lines[widest] is read
// unconditionally.
void DrawSpreadBlock(Image& image, int x1, int x2, int y1, int y2, const std::vector<std::string_view>& lines,
                     uint8_t colour) {
  constexpr int kRows = 7;  // the height of a line at scale 1
  const int span = x2 - x1 + 1;
  size_t widest = 0;
  // The strict comparison keeps the first of equally wide lines; a later one of that width is only
  // centred and may fall a little short of the margins.
  for (size_t i = 1; i < lines.size(); ++i)
    if (TextWidth(lines[i]) > TextWidth(lines[widest])) widest = i;
  const int gap = SpreadGap(lines[widest], span);
  // The rows left over between the lines, shared out as DrawSpreadText shares its columns.
  const int gaps = static_cast<int>(lines.size()) - 1;
  // Three lines in rows 0 to 29 leave 30 - 21 = 9 spare rows, shared as 4 and 5, so the lines
  // start at 0, 11 and 23 and the last ends on row 29. If the rows are too few this is negative
  // and the lines overlap.
  const int spare = y2 - y1 + 1 - kRows * static_cast<int>(lines.size());
  int y = y1;
  for (int i = 0; i <= gaps; ++i) {
    if (size_t(i) == widest) DrawSpreadText(image, x1, x2, y, lines[i], colour);
    else DrawText(image, x1 + (span - TextWidth(lines[i], 1, gap)) / 2, y, lines[i], colour, 1, gap);
    y += kRows;
    // The test also keeps a single line, where gaps is 0, from dividing by zero.
    if (i < gaps) y += (spare * (i + 1)) / gaps - (spare * i) / gaps;
  }
}
