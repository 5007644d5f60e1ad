// The window's screenshots: the PNG writer read back by libpng, and where the files go.
#include "hosts/sdl/screenshot.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>
#include <png.h>

#include "machine/palette.h"
#include "hosts/common/indexed_png.h"
#include "tests/testing.h"

namespace {

// Everything the PNG tests compare, gathered by Decode. The flag ok turns true only after libpng
// has read the file to its end, so check it before trusting the other fields.
struct Decoded {
  bool ok = false;
  int width = 0, height = 0, bitDepth = 0, colourType = 0;
  std::vector<uint8_t> palette;  // RGB triples
  std::vector<uint8_t> pixels;
  // The pHYs chunk: there, and its pixels per unit across and down and its unit.
  bool hasAspect = false;
  uint32_t perUnitX = 0, perUnitY = 0;
  int unit = -1;
};

// Reads a PNG with libpng, without any transformation: its palette and its indices.
Decoded Decode(const std::vector<uint8_t>& file) {
  Decoded d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Reader {
    // The reader borrows the caller's bytes; at is the offset of the next byte to hand out.
    const std::vector<uint8_t>* file;
    size_t at;
  } reader{&file, 0};
  // libpng reports an error by jumping back to this point, so it must be set before the first
  // read. A broken file then ends as ok == false, with libpng's structures freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    d.ok = false;
    return d;
  }
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    // png_error does not return: a request for 8 bytes with 5 left jumps to the handler above
    // instead of copying past the end.
    if (r->at + n > r->file->size()) png_error(p, "short file");
    std::copy(r->file->begin() + long(r->at), r->file->begin() + long(r->at + n), out);
    r->at += n;
  });
  png_read_info(png, info);
  d.width = int(png_get_image_width(png, info));
  d.height = int(png_get_image_height(png, info));
  d.bitDepth = png_get_bit_depth(png, info);
  d.colourType = png_get_color_type(png, info);
  // libpng leaves these untouched when there is no pHYs chunk, hence the zeros. The unit then
  // reads 0, which is also PNG_RESOLUTION_UNKNOWN, so only hasAspect tells the two apart.
  png_uint_32 across = 0, down = 0;
  int unit = 0;
  d.hasAspect = png_get_pHYs(png, info, &across, &down, &unit) != 0;
  d.perUnitX = across, d.perUnitY = down, d.unit = unit;
  png_colorp palette = nullptr;
  int entries = 0;
  // The palette belongs to info, so its entries are copied out before the structures are
  // destroyed.
  png_get_PLTE(png, info, &palette, &entries);
  for (int i = 0; i < entries; ++i)
    d.palette.insert(d.palette.end(), {palette[i].red, palette[i].green, palette[i].blue});
  // One byte per pixel, which fits the 8-bit indexed files these tests make.
  d.pixels.resize(size_t(d.width) * size_t(d.height));
  for (int y = 0; y < d.height; ++y) png_read_row(png, d.pixels.data() + size_t(y) * d.width, nullptr);
  // Reads on through the closing chunk, so a file cut off after its last row still fails before ok
  // is set.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  d.ok = true;
  return d;
}

}  // namespace

TEST(Screenshot, DecodesToTheRasterAndTheDac) {
  // A fixed seed gives the same pixels and palettes on every run.
  std::mt19937 random(7);
  for (const auto& size : {std::pair{320, 400}, std::pair{720, 400}, std::pair{1, 1}, std::pair{3, 2}}) {
    const auto [width, height] = size;
    std::vector<uint8_t> pixels(size_t(width) * height), dac(768);
    for (auto& p : pixels) p = uint8_t(random());
    for (auto& c : dac) c = uint8_t(random() & 63);
    dac[0] = 63, dac[1] = 0, dac[2] = 1;  // the ends of the DAC's range
    const Decoded d = Decode(EncodeIndexedPng(width, height, pixels.data(), dac.data(), kScreenshotPngLevel));
    ASSERT_TRUE(d.ok) << width << "x" << height;
    EXPECT_EQ(d.width, width);
    EXPECT_EQ(d.height, height);
    EXPECT_EQ(d.bitDepth, 8);
    EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
    // All 256 entries of three bytes are expected even for the 1x1 picture, whose single pixel
    // needs just one.
    ASSERT_EQ(d.palette.size(), 768u);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(d.palette[i], Dac6To8(dac[i])) << "palette byte " << i;
    // The loop above relies on Dac6To8 for its expected values. These literals pin the scale
    // independently: 63 becomes 255 and 1 becomes 4.
    EXPECT_EQ(d.palette[0], 255);
    EXPECT_EQ(d.palette[2], 4);
    EXPECT_EQ(d.pixels, pixels) << width << "x" << height;
  }
}

TEST(Screenshot, RecordsThePixelsAspectOnlyWhenGiven) {
  std::vector<uint8_t> pixels(320 * 400, 5), dac(768, 9);
  const Decoded plain = Decode(EncodeIndexedPng(320, 400, pixels.data(), dac.data(), kScreenshotPngLevel));
  ASSERT_TRUE(plain.ok);
  EXPECT_FALSE(plain.hasAspect);
  // A 320x400 raster shown at 4:3: 3 pixels across for 5 down, a ratio without a unit.
  const PngPixelAspect aspect = {0, 0, 0, 3, 0, 0, 0, 5, 0};
  // The nine bytes are the chunk's data: two 32-bit numbers, high byte first, then the unit. At
  // 4:3 a pixel is 4/320 wide and 3/400 high, a ratio of 5 to 3, so 3 across span the same length
  // as 5 down.
  const Decoded shaped = Decode(EncodeIndexedPng(320, 400, pixels.data(), dac.data(), kScreenshotPngLevel, &aspect));
  ASSERT_TRUE(shaped.ok);
  EXPECT_TRUE(shaped.hasAspect);
  EXPECT_EQ(shaped.perUnitX, 3u);
  EXPECT_EQ(shaped.perUnitY, 5u);
  EXPECT_EQ(shaped.unit, PNG_RESOLUTION_UNKNOWN);
  EXPECT_EQ(shaped.pixels, pixels);
}

TEST(Screenshot, TakesTheNextFreeNumber) {
  const std::string dir = TempDir("screenshots");
  EXPECT_EQ(NextScreenshotPath(dir), dir + "/voranthe-0001.png");
  // A trailing slash must not be doubled in the path.
  EXPECT_EQ(NextScreenshotPath(dir + "/"), dir + "/voranthe-0001.png");
  const uint8_t pixel = 1;
  std::vector<uint8_t> dac(768, 0);
  ASSERT_TRUE(WriteIndexedPng(dir + "/voranthe-0001.png", 1, 1, &pixel, dac.data(), kScreenshotPngLevel));
  // An existing name counts as taken whatever the file holds. With 1 and 3 present the answer is
  // 2, the first gap, not one past the highest; once 2 exists too, it is 4.
  std::ofstream(dir + "/voranthe-0003.png") << "x";
  EXPECT_EQ(NextScreenshotPath(dir), dir + "/voranthe-0002.png");
  std::ofstream(dir + "/voranthe-0002.png") << "x";
  EXPECT_EQ(NextScreenshotPath(dir), dir + "/voranthe-0004.png");
  // The current folder gives a bare name without "./". This expects no screenshot numbered 1 in
  // the directory the test runs in.
  EXPECT_EQ(NextScreenshotPath("."), "voranthe-0001.png");
  EXPECT_FALSE(WriteIndexedPng(dir + "/no/such/folder.png", 1, 1, &pixel, dac.data(), kScreenshotPngLevel));
}

TEST(Screenshot, GoesToThePicturesFolderElseHere) {
  const std::string dir = TempDir("pictures");
  const std::string home = TempDir("home");
  std::system(("mkdir -p '" + home + "/.config' '" + home + "/Bilder'").c_str());
  // $HOME is written literally, so the code under test has to replace it with the variable's value
  // to arrive at home + "/Bilder".
  std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                  << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                  << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  struct Case {
    const char* pictures;  // XDG_PICTURES_DIR, or nullptr for none
    const char* config;    // XDG_CONFIG_HOME, or nullptr for none
    std::string folder;
  };
  // The environment variable wins over the file. In the second case it names a missing folder and
  // the result is the current one, although the file under HOME still names a usable folder.
  const Case cases[] = {
      {dir.c_str(), nullptr, dir},
      {"/no/such/folder", nullptr, "."},
      {nullptr, nullptr, home + "/Bilder"},
      {nullptr, "/no/such/config", "."},
  };
  const char* savedHome = std::getenv("HOME");
  // Copied because the setenv below may invalidate the pointer getenv returned.
  const std::string oldHome = savedHome ? savedHome : "";
  setenv("HOME", home.c_str(), 1);
  for (const Case& c : cases) {
    // Both variables are set or cleared for each case, so nothing carries over from the one before
    // or from the caller's environment.
    if (c.pictures) setenv("XDG_PICTURES_DIR", c.pictures, 1);
    else unsetenv("XDG_PICTURES_DIR");
    if (c.config) setenv("XDG_CONFIG_HOME", c.config, 1);
    else unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ScreenshotFolder(), c.folder) << (c.pictures ? c.pictures : "(none)");
  }
  unsetenv("XDG_PICTURES_DIR");
  unsetenv("XDG_CONFIG_HOME");
  if (savedHome) setenv("HOME", oldHome.c_str(), 1);
}

namespace {

// The names in folder that a screenshot could have left.
std::vector<std::string> ScreenshotFiles(const std::string& folder) {
  std::vector<std::string> names;
  // Three numbers suffice, since the cases below get no further than 2. Names come out in
  // ascending order, which the vector comparisons rely on.
  for (int n = 1; n <= 3; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/voranthe-%04d.png", n);
    if (access((folder + name).c_str(), F_OK) == 0) names.push_back(folder + name);
  }
  return names;
}

}  // namespace

TEST(Screenshot, AFolderThatFailsLeavesNoFileAndNamesTheCauseAndWhereItWentInstead) {
  // /sys takes no new files, not even from root.
  struct stat st {};
  if (stat("/sys", &st) != 0 || !S_ISDIR(st.st_mode)) GTEST_SKIP() << "no /sys";
  const std::string first = TempDir("shots-first"), second = TempDir("shots-second");
  // Larger than the 4096-byte limit used below, so those writes fail partway, after a file has
  // been started.
  const std::vector<uint8_t> png(20000, 0x55);
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    rlim_t fileLimit;  // RLIMIT_FSIZE while writing: a disk that fills up within the file
    std::string written;
    std::string message;
  };
  // The cases share both folders and depend on their order. The first two each leave a number 1,
  // so the full-disk cases try number 2; the third must remove its partial file, or the fourth
  // would report number 3 in the first folder.
  const Case cases[] = {
      {"writable", {first, second}, RLIM_INFINITY, first + "/voranthe-0001.png", first + "/voranthe-0001.png"},
      {"unwritable, then writable",
       {"/sys", second},
       RLIM_INFINITY,
       second + "/voranthe-0001.png",
       "voranthe: cannot write a screenshot to /sys/voranthe-0001.png (Permission denied); written to " + second +
           "/voranthe-0001.png instead"},
      {"full everywhere",
       {first, second},
       4096,
       "",
       "voranthe: cannot write a screenshot to " + first + "/voranthe-0002.png (File too large), nor to " + second +
           "/voranthe-0002.png (File too large)"},
      {"unwritable, then full",
       {"/sys", first},
       4096,
       "",
       "voranthe: cannot write a screenshot to /sys/voranthe-0001.png (Permission denied), nor to " + first +
           "/voranthe-0002.png (File too large)"},
  };
  // Going over the size limit raises SIGXFSZ, which by default kills the process. Ignored, the
  // write fails with "File too large" instead, the error the messages quote.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  for (const Case& c : cases) {
    const std::vector<std::string> before = ScreenshotFiles(first), beforeSecond = ScreenshotFiles(second);
    rlimit limit = saved;
    // Only the soft limit is lowered, and never set above the hard one, so the process may raise
    // it again without privileges.
    limit.rlim_cur = std::min(c.fileLimit, saved.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
    const ScreenshotOutcome outcome = SaveScreenshot(png, c.folders);
    // Restored before any check, so the limit applies to nothing but the screenshot itself.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(outcome.path, c.written) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
    std::vector<std::string> expected = before, expectedSecond = beforeSecond;
    // rfind from position 0 tests for a prefix. An empty path matches neither folder, so a failed
    // case expects both listings unchanged.
    if (c.written.rfind(first, 0) == 0) expected.push_back(c.written);
    if (c.written.rfind(second, 0) == 0) expectedSecond.push_back(c.written);
    EXPECT_EQ(ScreenshotFiles(first), expected) << c.name << ": a partial file left behind";
    EXPECT_EQ(ScreenshotFiles(second), expectedSecond) << c.name << ": a partial file left behind";
    if (!c.written.empty()) {
      std::ifstream in(c.written, std::ios::binary);
      EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), png) << c.name;
    }
  }
  std::signal(SIGXFSZ, SIG_DFL);
}

TEST(Screenshot, FallsBackToHomeThenTheTemporaryFolder) {
  const std::string pictures = TempDir("fallback-pictures"), home = TempDir("fallback-home");
  const char* savedHome = std::getenv("HOME");
  const std::string oldHome = savedHome ? savedHome : "";
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  // A temporary folder that does not exist is left out of the list, and /tmp does not take its
  // place.
  setenv("TMPDIR", "/no/such/folder", 1);
  EXPECT_EQ(ScreenshotFolders(), (std::vector<std::string>{pictures, home}));
  // HOME now equals the pictures folder, which must be listed once, not twice. With TMPDIR unset,
  // /tmp closes the list.
  setenv("HOME", pictures.c_str(), 1);
  unsetenv("TMPDIR");
  EXPECT_EQ(ScreenshotFolders(), (std::vector<std::string>{pictures, "/tmp"}));
  unsetenv("XDG_PICTURES_DIR");
  if (savedHome) setenv("HOME", oldHome.c_str(), 1);
}
