// The closing picture: shown at once one pixel right of and below its place, held 800 ms.
#include <vector>

#include <gtest/gtest.h>

#include "runtime/bios.h"
#include "runtime/gfxkit.h"
#include "assets/pictures.h"
#include "scenes/scenes.h"
#include "tests/testing.h"

namespace {

uint32_t Entry(const Palette& p, int i) { return uint32_t(p[3 * i] << 16 | p[3 * i + 1] << 8 | p[3 * i + 2]); }

}  // namespace

// Row 0 and column 0 stay black around the picture, whose last row and column are clipped
// away; entries 1..200 take the picture's colours and entry 0 stays the default black.
TEST(ClosingScene, ShowsTheDiskAtOneOneWithABlackTopRowAndLeftColumn) {
  TestPc t;
  // The ending comes here from a grey text screen.
  FadeToColour(30, 30, 30, 0);
  Palette palette;
  ASSERT_EQ(LoadPcxImage(DiskPicture.data, DiskPicture.length, palette), 0);
  const std::vector<uint8_t> disk(HiddenPage(), HiddenPage() + kScreenBytes);
  const size_t before = t.frames.size();
  const int64_t start = t.pc.Now();
  ClosingScene();
  const double seconds = double(t.pc.Now() - start) / 1e9;
  EXPECT_GT(seconds, 0.8);
  EXPECT_LT(seconds, 1.0);

  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t want = (x == 0 || y == 0) ? 0 : disk[(y - 1) * 320 + (x - 1)];
      ASSERT_EQ(t.ScreenPixel(x, y), want) << "(" << x << ", " << y << ")";
    }
  EXPECT_EQ(t.Dac(0), 0u);
  for (int i = 1; i <= 200; ++i) EXPECT_EQ(t.Dac(i), Entry(palette, i)) << "entry " << i;
  for (int i = 201; i < 256; ++i) EXPECT_EQ(t.Dac(i), Entry(BiosDefaultPalette13(), i)) << "entry " << i;

  // As the viewer sees it: a black frame line at the top and left around the white ground, for
  // the whole 800 ms.
  ASSERT_GT(t.frames.size(), before);
  size_t shown = 0;
  for (size_t n = before; n < t.frames.size(); ++n) {
    const CapturedFrame& f = t.frames[n];
    if (f.Rgb(1, 2) != 0x3F3F3F) continue;
    ++shown;
    for (int x = 0; x < 320; ++x) ASSERT_EQ(f.Rgb(x, 0), 0u) << "row 0, column " << x;
    for (int y = 0; y < 200; ++y) ASSERT_EQ(f.Rgb(0, 2 * y), 0u) << "column 0, row " << y;
  }
  EXPECT_GE(shown, 55u);  // 800 ms at 70 Hz
}
