// The graphics kit's stated effects: image buffers, clipping, fades, PCX decoding.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "machine/cpu.h"
#include "runtime/bios.h"
#include "runtime/gfxkit.h"
#include "tests/testing.h"

namespace {

// A picture in the embedded format whose pixel (x, y) is (x + y) mod 7, run-length encoded
// row by row, with entry i of the palette (4i, 4i, 4i) for i < 64.
std::vector<uint8_t> MakePcx() {
  // Header bytes not set below stay zero.
  std::vector<uint8_t> f(128, 0);
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;
  // The limits are inclusive and stored low byte first: 63 + 1 * 256 = 319 gives 320 columns, and
  // 199 gives 200 rows.
  f[8] = 319 & 255, f[9] = 1, f[10] = 199;
  f[12] = 64, f[13] = 1, f[14] = 200;
  f[65] = 1, f[66] = 64, f[67] = 1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Values 0 to 6 lie below 0xC0, where run counts begin, so each pixel is one literal byte.
      // The data therefore fills offsets 128 to 64127 exactly, which the broken pictures further
      // down rely on.
      const uint8_t v = uint8_t((x + y) % 7);
      f.push_back(v);
    }
  // The marker and 768 palette bytes end the file, putting the marker at size - 769.
  f.push_back(12);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) f.push_back(uint8_t(i < 64 ? 4 * i : 0));
  return f;
}

TEST(GraphicsKit, LoadPcxImageFillsHiddenPageAndSixBitPalette) {
  // The kit's functions take no machine argument, yet their effects are read from t, so it has to
  // exist before they are called.
  TestPc t;
  auto pcx = MakePcx();
  Palette palette{};
  ASSERT_EQ(LoadPcxImage(pcx.data(), uint32_t(pcx.size()), palette), 0);
  EXPECT_EQ(HiddenPage()[0], 0);
  EXPECT_EQ(HiddenPage()[199 * 320 + 319], (319 + 199) % 7);
  EXPECT_EQ(palette[3 * 10], 10);         // 40 >> 2
  EXPECT_EQ(t.pc.vga.dac.entries[0], 0);  // the DAC is left alone
}

TEST(GraphicsKit, LoadPcxImageRejectsBrokenPictures) {
  TestPc t;
  const auto good = MakePcx();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t code;
  };
  // Each case alters its own copy of the good picture, so one change can't leak into the next.
  auto with = [&](auto change) {
    auto b = good;
    change(b);
    return b;
  };
  // The truncated picture loses 25000 bytes from its middle, which leaves the marker in place at
  // size - 769; it must therefore give 3 and not 5.
  std::vector<Case> cases = {
      {"empty", {}, 1},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 128), 1},
      {"wrong manufacturer", with([](auto& b) { b[0] = 11; }), 2},
      {"not run-length", with([](auto& b) { b[2] = 0; }), 2},
      {"four bits per pixel", with([](auto& b) { b[3] = 4; }), 2},
      {"wrong width", with([](auto& b) { b[8] = 100; }), 2},
      {"two planes", with([](auto& b) { b[65] = 2; }), 2},
      {"no palette marker", with([](auto& b) { b[b.size() - 769] = 0; }), 5},
      {"truncated data", with([](auto& b) { b.erase(b.begin() + 5000, b.begin() + 30000); }), 3},
      {"run past the end", with([](auto& b) { b[128 + 63999] = 0xFF; }), 3},
      {"final run too long", with([](auto& b) {
         // The last ten pixels give way to 0xCF, 1, a run of 0xCF - 0xC0 = 15 where ten are left.
         // Its value byte is present, which sets this apart from the runs that give 3.
         b.erase(b.begin() + 128 + 63990, b.begin() + 128 + 64000);
         b.insert(b.begin() + 128 + 63990, {0xCF, 1});
       }),
       4},
      {"a run count as the last data byte", with([](auto& b) { b[128 + 63999] = 0xC1; }), 3},
      {"a run of one as the last pixel", with([](auto& b) {
         b.erase(b.begin() + 128 + 63999);
         b.insert(b.begin() + 128 + 63999, {0xC1, 5});
       }),
       0},
  };
  for (const auto& c : cases) {
    Palette palette{};
    // An empty vector's data() need not be null, so null is passed explicitly to cover a null
    // pointer with size 0.
    const uint8_t* data = c.bytes.empty() ? nullptr : c.bytes.data();
    EXPECT_EQ(LoadPcxImage(data, uint32_t(c.bytes.size()), palette), c.code) << c.name;
  }
}

TEST(GraphicsKit, GetImageBufferLayout) {
  TestPc t;
  auto pcx = MakePcx();
  Palette palette{};
  ASSERT_EQ(LoadPcxImage(pcx.data(), uint32_t(pcx.size()), palette), 0);
  // Both corners are included: 14 - 10 + 1 = 5 columns and 22 - 20 + 1 = 3 rows, plus a six-byte
  // header, make 21 bytes.
  const uint32_t size = ImageSize(10, 20, 14, 22);
  EXPECT_EQ(size, 3u * 5u + 6u);
  // The 0xAA filling makes bytes that GetImage leaves alone recognisable.
  std::vector<uint8_t> buffer(size, 0xAA);
  GetImage(10, 20, 14, 22, buffer.data());
  EXPECT_EQ(buffer[0], 5);
  EXPECT_EQ(buffer[1], 0);
  EXPECT_EQ(buffer[2], 3);
  EXPECT_EQ(buffer[3], 0);
  EXPECT_EQ(buffer[4], 0xAA);  // two bytes not written
  EXPECT_EQ(buffer[5], 0xAA);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(buffer[6 + r * 5 + c], (10 + c + 20 + r) % 7);
}

// An image buffer of w x h whose pixel (c, r) is 1 + r * w + c (mod 255, never 0).
std::vector<uint8_t> Buffer(int w, int h) {
  std::vector<uint8_t> b(size_t(w * h + 6));
  b[0] = uint8_t(w), b[1] = uint8_t(w >> 8), b[2] = uint8_t(h), b[3] = uint8_t(h >> 8);
  // Pixels run from 1 to 254 and then start again at 1, so a drawn pixel can't be mistaken for the
  // 0 expected outside the image.
  for (int i = 0; i < w * h; ++i) b[6 + i] = uint8_t(1 + i % 254);
  return b;
}

TEST(GraphicsKit, PutImageClipsAtRightBottomAndTop) {
  struct Case {
    const char* name;
    int16_t x, y;
    int w, h;
  };
  const Case cases[] = {
      {"inside", 5, 5, 10, 4},
      {"past the right edge", 300, 10, 40, 3},
      {"past the bottom edge", 0, 190, 8, 30},
      {"above the top edge", 50, -5, 6, 10},
      {"the whole picture at (1, 1)", 1, 1, 320, 200},
  };
  for (const auto& c : cases) {
    // A new machine for each case keeps the previous image off the screen.
    TestPc t;
    SetGraphicsMode();
    auto buffer = Buffer(c.w, c.h);
    PutImage(c.x, c.y, buffer.data(), 0);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        // Clipping must not shift the image or change its row length: with y = -5, screen row 0
        // shows buffer row 5, and with x = 300, a 40-pixel row shows its first 20 pixels.
        const int col = x - c.x, row = y - c.y;
        const bool inside = col >= 0 && col < c.w && row >= 0 && row < c.h;
        const uint8_t want = inside ? buffer[6 + row * c.w + col] : 0;
        ASSERT_EQ(t.ScreenPixel(x, y), want) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(GraphicsKit, FadeToPaletteStepsAndRounding) {
  TestPc t;
  SetGraphicsMode();
  // Entry 20 starts at the default grey 14; fade it to 63 over 4 ticks, entry 21 (17) to 0.
  Palette target = t.pc.vga.dac.entries;
  // Entry n occupies bytes 3n to 3n + 2, so entries 20, 21 and 22 start at 60, 63 and 66.
  for (int c = 0; c < 3; ++c) target[20 * 3 + c] = 63, target[21 * 3 + c] = 0;
  target[22 * 3] = 0;  // outside the range: must not change
  // (entry 20 red, entry 21 red) as the displayed frames show them, each change once.
  std::vector<std::pair<int, int>> seen = {{t.pc.vga.dac.entries[60], t.pc.vga.dac.entries[63]}};
  t.host.onFrame = [&](const DisplayFrame& f) {
    const std::pair<int, int> now{f.dac[60], f.dac[63]};
    // The list already holds the starting colours, so step 0 adds nothing, and frames repeating
    // the last pair are dropped.
    if (now != seen.back()) seen.push_back(now);
  };
  const int64_t start = t.pc.Now();
  FadeToPalette(target, 20, 21, 4);
  // Five steps: 14 + 49 i / 4 rounded half away from zero, 17 - 17 i / 4 likewise.
  const int want20[] = {14, 26, 39, 51, 63};
  // The change is rounded, not the sum. At i = 2 entry 21 changes by -8.5, rounded to -9, giving
  // 8; rounding 17 - 8.5 = 8.5 itself would give 9.
  const int want21[] = {17, 13, 8, 4, 0};
  // This must stop the test on a mismatch, because the loop reads seen[0] to seen[4].
  ASSERT_EQ(seen.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i].first, want20[i]) << "step " << i;
    EXPECT_EQ(seen[i].second, want21[i]) << "step " << i;
  }
  EXPECT_EQ(t.pc.vga.dac.entries[66], BiosDefaultPalette13()[66]);
  // Five tick waits: between 4 and 5 ticks of 54.9 ms.
  const double ms = double(t.pc.Now() - start) / 1e6;
  // The first wait may begin partway through a tick, so five waits can last less than five full
  // ticks.
  EXPECT_GT(ms, 4 * 54.9);
  EXPECT_LE(ms, 5 * 55.0);
}

TEST(GraphicsKit, FadeOfZeroTicksTakesTwoSteps) {
  TestPc t;
  SetGraphicsMode();
  const int64_t start = t.pc.Now();
  // Zero ticks would be a zero divisor in the step formula of the previous test, yet the fade must
  // still reach the full colour in all 256 entries.
  FadeToColour(63, 63, 63, 0);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(t.pc.vga.dac.entries[i], 63);
  EXPECT_LE(t.pc.Now() - start, int64_t(2 * 55 * 1000000));
}

TEST(GraphicsKit, SetGraphicsModeLoadsTheDefaultPaletteAndRemembersTheTextMode) {
  TestPc t;
  SetGraphicsMode();
  // Dac packs red into the high byte and blue into the low one, six bits each: 0x3F0010 is red 63,
  // green 0, blue 16.
  EXPECT_EQ(t.Dac(1), 0x00002Au);
  EXPECT_EQ(t.Dac(4), 0x2A0000u);
  EXPECT_EQ(t.Dac(8), 0x151515u);
  EXPECT_EQ(t.Dac(15), 0x3F3F3Fu);
  EXPECT_EQ(t.Dac(16), 0u);
  EXPECT_EQ(t.Dac(31), 0x3F3F3Fu);
  EXPECT_EQ(t.Dac(39), 0x3F0010u);
  // If this second call saved the current mode again, RestoreVideoMode would return to 13h and not
  // to mode 3.
  SetGraphicsMode();  // already 13h: remembers nothing new
  RestoreVideoMode();
  EXPECT_EQ(BiosVideoMode(), 3);
}

}  // namespace
