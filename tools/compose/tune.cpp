// The demo's tune: an 8-channel tracker piece in A minor at 128 beats per minute, written note by note.
//
// The song is composed as one long run of rows (16 patterns of 4 bars, a bar being 16 rows of sixteenth notes)
// and cut into patterns at the end, played once each in order: an intro that builds over the captions, the main
// part with its two themes, a breakdown, the return and a short outro whose E major chord leads back into the
// A minor of the first order.
#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/compose/instruments.h"
#include "tools/compose/modules.h"

namespace {

// Instruments, numbered as in the module.
enum : uint8_t { kKick = 1, kSnare, kClosedHat, kOpenHat, kCrash, kBass, kLead, kPadMinor, kPadMajor, kChip };
// Channels, with their place in the stereo picture.
enum : int { kChKick, kChSnare, kChHats, kChBass, kChLead, kChArp, kChPad, kChEcho };

constexpr int kBarRows = 16;
constexpr int kPatternBars = kS3mRows / kBarRows;
constexpr int kPatterns = 16;
constexpr int kBars = kPatterns * kPatternBars;
// Ticks per row and beats per minute: a sixteenth note is 117 ms, a pattern 7.5 s, the song 120 s.
constexpr uint8_t kSpeed = 6;
constexpr uint8_t kTempo = 128;
// The echo channel repeats its source three rows (a dotted sixteenth) later, softer, from the other side.
constexpr int kEchoDelay = 3;

struct Chord {
  int root;  // pitch class, 0 = C
  bool minor;
  int Third() const { return minor ? 3 : 4; }
};
constexpr Chord Am{9, true}, Dm{2, true}, Em{4, true}, C{0, false}, F{5, false}, G{7, false}, E{4, false};

// One chord per bar, one line per pattern.
constexpr Chord kHarmony[kPatterns][kPatternBars] = {
    {Am, F, C, G},   // 0 intro: pad and chip
    {Am, F, C, G},   // 1 intro: bass and hats join
    {Am, F, Dm, E},  // 2 intro: kick, the lead's pick-up, snare roll
    {Am, F, C, G},   // 3 theme A
    {Am, F, C, E},   // 4 theme A, answer
    {Am, F, C, G},   // 5 theme A, higher
    {Dm, F, G, E},   // 6 theme A, turn
    {F, G, Em, Am},  // 7 theme B
    {F, G, E, E},    // 8 theme B, climb
    {Am, F, Dm, E},  // 9 breakdown
    {Am, F, Dm, E},  // 10 breakdown, build-up
    {Am, F, C, G},   // 11 return
    {Am, F, C, E},   // 12 return, answer
    {F, G, Em, Am},  // 13 theme B again
    {F, G, E, E},    // 14 theme B, climb
    {Am, F, G, E},   // 15 outro, back to the start
};

Chord ChordAt(int bar) { return kHarmony[bar / kPatternBars][bar % kPatternBars]; }

// Pitches count semitones above C-0, so C-4 is 48 and A-4 is 57.
uint8_t NoteByte(int pitch) {
  if (pitch < 12 || pitch >= 8 * 12) throw std::invalid_argument("note out of the tracker's range");
  return S3mNote(pitch / 12, pitch % 12);
}

// "A-4", "C#5": the tracker's way of writing a note.
int ParsePitch(const std::string& name) {
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() != 3 || name[0] < 'A' || name[0] > 'G' || (name[1] != '-' && name[1] != '#') || name[2] < '0' ||
      name[2] > '7') {
    throw std::invalid_argument("bad note name " + name);
  }
  return (name[2] - '0') * 12 + kSemitone[name[0] - 'A'] + (name[1] == '#' ? 1 : 0);
}

// The registers of the parts, by the chord's root: bass E-1..D#2, pad E-3..D#4, chip A-4..G#5.
int BassPitch(const Chord& c) { return c.root >= 4 ? 12 + c.root : 24 + c.root; }
int PadPitch(const Chord& c) { return c.root >= 4 ? 36 + c.root : 48 + c.root; }
int ChipPitch(const Chord& c) { return c.root >= 9 ? 48 + c.root : 60 + c.root; }

// The whole song as one run of rows across the 8 channels.
class Song {
 public:
  Song() : rows_(kBars * kBarRows) {}

  static int Row(int bar, int row) { return bar * kBarRows + row; }

  S3mCell& Cell(int row, int ch) { return rows_.at(row)[ch]; }

  void Play(int row, int ch, int pitch, uint8_t instrument, int volume) {
    S3mCell& c = Cell(row, ch);
    c.note = NoteByte(pitch);
    c.instrument = instrument;
    c.volume = static_cast<uint8_t>(std::clamp(volume, 0, 64));
  }
  void Volume(int row, int ch, int volume) { Cell(row, ch).volume = static_cast<uint8_t>(std::clamp(volume, 0, 64)); }
  void Effect(int row, int ch, char command, uint8_t info) {
    Cell(row, ch).command = command;
    Cell(row, ch).info = info;
  }
  void Clear(int row, int ch) { Cell(row, ch) = S3mCell{}; }

  // Channel `to` repeats channel `from` over rows first..last-1, `kEchoDelay` rows later and at `scale` volume.
  void Echo(int first, int last, int from, int to, double scale) {
    for (int row = first; row < last && row + kEchoDelay < static_cast<int>(rows_.size()); ++row) {
      S3mCell copy = Cell(row, from);
      if (copy.volume != kS3mNoVolume) copy.volume = static_cast<uint8_t>(copy.volume * scale + 0.5);
      Cell(row + kEchoDelay, to) = copy;
    }
  }

  std::vector<S3mPattern> Patterns() const {
    std::vector<S3mPattern> patterns(kPatterns);
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
      for (int ch = 0; ch < kVorantheChannels; ++ch) {
        patterns[row / kS3mRows].rows[row % kS3mRows][ch] = rows_[row][ch];
      }
    }
    return patterns;
  }

 private:
  std::vector<std::array<S3mCell, kVorantheChannels>> rows_;
};

// --- Drums ---------------------------------------------------------------------------------------------------

constexpr int kDrumPitch = 48;  // C-4: every drum at the rate it was made at

// Four on the floor; `extra` adds a kick on the last eighth (1) or a double kick before beat four (2).
void KickBar(Song& s, int bar, int extra = 0, int volume = 56) {
  for (int row = 0; row < kBarRows; row += 4) s.Play(Song::Row(bar, row), kChKick, kDrumPitch, kKick, volume);
  if (extra == 1) s.Play(Song::Row(bar, 14), kChKick, kDrumPitch, kKick, volume - 18);
  if (extra == 2) s.Play(Song::Row(bar, 10), kChKick, kDrumPitch, kKick, volume - 16);
}

// The backbeat on two and four; `ghost` adds quiet strokes around it.
void SnareBar(Song& s, int bar, bool ghost = false) {
  s.Play(Song::Row(bar, 4), kChSnare, kDrumPitch, kSnare, 60);
  s.Play(Song::Row(bar, 12), kChSnare, kDrumPitch, kSnare, 60);
  if (ghost) {
    s.Play(Song::Row(bar, 7), kChSnare, kDrumPitch, kSnare, 14);
    s.Play(Song::Row(bar, 15), kChSnare, kDrumPitch, kSnare, 20);
  }
}

enum class Hats { kTicks, kGroove, kDrive };

// Hats from row `from` on: soft sixteenths (kTicks), open hats on the off-beats (kGroove), or both (kDrive).
void HatsBar(Song& s, int bar, Hats style, int from = 0) {
  for (int row = from; row < kBarRows; ++row) {
    const int at = Song::Row(bar, row);
    switch (style) {
      case Hats::kTicks:
        s.Play(at, kChHats, kDrumPitch, kClosedHat, row % 4 == 2 ? 30 : (row % 2 == 0 ? 20 : 12));
        break;
      case Hats::kGroove:
        if (row % 4 == 2) s.Play(at, kChHats, kDrumPitch, kOpenHat, 30);
        else if (row % 2 == 0) s.Play(at, kChHats, kDrumPitch, kClosedHat, 26);
        break;
      case Hats::kDrive:
        if (row % 4 == 2) s.Play(at, kChHats, kDrumPitch, kOpenHat, 32);
        else s.Play(at, kChHats, kDrumPitch, kClosedHat, row % 2 == 0 ? 28 : 16);
        break;
    }
  }
}

// A crash on the downbeat, left to ring for half a bar before the hats come back.
void CrashBar(Song& s, int bar, Hats style) {
  s.Play(Song::Row(bar, 0), kChHats, kDrumPitch, kCrash, 50);
  HatsBar(s, bar, style, 8);
}

// A snare fill in sixteenths from `from` to the end of the bar, growing louder.
void FillBar(Song& s, int bar, int from) {
  for (int row = from; row < kBarRows; ++row) {
    const int volume = 26 + (row - from) * 34 / std::max(1, kBarRows - 1 - from);
    s.Play(Song::Row(bar, row), kChSnare, kDrumPitch, kSnare, volume);
  }
}

// The build-up's roll: sixteenths growing from quiet, then a bar of thirty-seconds (retriggered every 3 ticks).
void RollBars(Song& s, int bar) {
  for (int row = 0; row < kBarRows; ++row) {
    s.Play(Song::Row(bar, row), kChSnare, kDrumPitch, kSnare, 8 + row * 2);
    s.Play(Song::Row(bar + 1, row), kChSnare, kDrumPitch, kSnare, 40 + row * 24 / 15);
    s.Effect(Song::Row(bar + 1, row), kChSnare, 'Q', 0x03);
  }
}

// --- Bass ----------------------------------------------------------------------------------------------------

// One note held through the bar; `glide` slides into it from the note before (tone portamento).
void BassLong(Song& s, int bar, int volume, bool glide = false) {
  const int at = Song::Row(bar, 0);
  s.Play(at, kChBass, BassPitch(ChordAt(bar)), kBass, volume);
  if (glide) {
    s.Cell(at, kChBass).instrument = 0;
    s.Effect(at, kChBass, 'G', 0x10);  // about a row and a half for a third
  }
}

// Eighths jumping between the root and its octave, each a fresh pluck of the filter; `variant` adds pick-ups.
void BassDrive(Song& s, int bar, int variant = 0) {
  const Chord c = ChordAt(bar);
  const int root = BassPitch(c);
  for (int row = 0; row < kBarRows; row += 2) {
    s.Play(Song::Row(bar, row), kChBass, root + (row % 4 == 2 ? 12 : 0), kBass, row % 8 == 0 ? 50 : 42);
  }
  if (variant >= 1) s.Play(Song::Row(bar, 15), kChBass, root + 7, kBass, 36);
  if (variant >= 2) {
    s.Play(Song::Row(bar, 11), kChBass, root + 12, kBass, 34);
    s.Play(Song::Row(bar, 7), kChBass, root + 12 + c.Third(), kBass, 34);
  }
}

// Rolling sixteenths that leave the beats to the kick.
void BassRoll(Song& s, int bar) {
  const int root = BassPitch(ChordAt(bar));
  for (int row = 0; row < kBarRows; ++row) {
    if (row % 4 == 0) continue;
    s.Play(Song::Row(bar, row), kChBass, root + (row % 4 == 3 ? 12 : 0), kBass, row % 4 == 2 ? 50 : 36);
  }
}

// --- Pad and chip ---------------------------------------------------------------------------------------------

// The chord of the bar, easing out on its last row so that the next one starts clean.
void PadBar(Song& s, int bar, int volume, bool easeOut = true) {
  const Chord c = ChordAt(bar);
  s.Play(Song::Row(bar, 0), kChPad, PadPitch(c), c.minor ? kPadMinor : kPadMajor, volume);
  if (easeOut) s.Effect(Song::Row(bar, 15), kChPad, 'D', 0x02);
}

// Broken chord in eighths, each note plucked and fading: root, fifth, octave, tenth and down again.
void ChipBroken(Song& s, int bar, int volume) {
  const Chord c = ChordAt(bar);
  const int steps[8] = {0, 7, 12, 12 + c.Third(), 12, 7, c.Third(), 7};
  for (int i = 0; i < 8; ++i) {
    const int at = Song::Row(bar, i * 2);
    s.Play(at, kChArp, ChipPitch(c) + steps[i], kChip, volume);
    s.Effect(at, kChArp, 'D', 0x03);
    s.Effect(at + 1, kChArp, 'D', 0x03);
  }
}

// The chord as a fast arpeggio (root, third, fifth on successive ticks) struck on the given rows, each stroke
// fading through the volume column.
void ChipArpeggio(Song& s, int bar, int volume, bool dense) {
  const Chord c = ChordAt(bar);
  const uint8_t arp = static_cast<uint8_t>((c.Third() << 4) | 7);
  static constexpr int kSyncopated[] = {0, 3, 6, 8, 11, 14};
  static constexpr int kEighths[] = {0, 2, 4, 6, 8, 10, 12, 14};
  const int* strokes = dense ? kEighths : kSyncopated;
  const int count = dense ? 8 : 6;
  int stroke = -1;
  for (int row = 0; row < kBarRows; ++row) {
    const int at = Song::Row(bar, row);
    if (stroke + 1 < count && strokes[stroke + 1] == row) {
      ++stroke;
      const int accent = (row % 4 == 0) ? 0 : -4;
      s.Play(at, kChArp, ChipPitch(c), kChip, volume + accent);
    } else {
      const int age = row - strokes[stroke];
      s.Volume(at, kChArp, volume - 7 * age);
    }
    s.Effect(at, kChArp, 'J', arp);
  }
}

// The arpeggio held through the bar, swelling up and down.
void ChipSwell(Song& s, int bar, int volume) {
  const Chord c = ChordAt(bar);
  const uint8_t arp = static_cast<uint8_t>((c.Third() << 4) | 7);
  static constexpr int kShape[kBarRows] = {8, 10, 13, 16, 19, 21, 23, 24, 24, 23, 21, 19, 16, 13, 10, 8};
  s.Play(Song::Row(bar, 0), kChArp, ChipPitch(c) - 12, kChip, kShape[0] * volume / 24);
  for (int row = 0; row < kBarRows; ++row) {
    const int at = Song::Row(bar, row);
    if (row > 0) s.Volume(at, kChArp, kShape[row] * volume / 24);
    s.Effect(at, kChArp, 'J', arp);
  }
}

// Sixteenths climbing the chord over two octaves, getting louder: the build-up's riser.
void ChipRise(Song& s, int bar, int fromVolume, int toVolume) {
  const Chord c = ChordAt(bar);
  const int steps[4] = {0, c.Third(), 7, 12};
  for (int row = 0; row < kBarRows; ++row) {
    const int pitch = ChipPitch(c) - 12 + steps[row % 4] + 12 * (row / 8);
    s.Play(Song::Row(bar, row), kChArp, pitch, kChip, fromVolume + (toVolume - fromVolume) * row / 15);
  }
}

// --- Lead -----------------------------------------------------------------------------------------------------

// Vibrato and slides move the period, so their depth in semitones grows with the pitch; these suit the lead's
// register around A-5.
constexpr uint8_t kLeadVibrato = 0x62;  // speed 6, depth 2: about 5 Hz
constexpr uint8_t kLeadGlide = 0x03;    // tone portamento: a fourth in about a row and a half
constexpr uint8_t kRestFade = 0x0A;     // volume slide down 10 a tick: gone within the row

// A melody line from `bar` on. Notes are written as the tracker shows them with their length in rows:
// "A-4:2 C#5:4"; a leading '/' glides into the note from the one before; ".:4" is a rest. Held notes of six rows
// or more get vibrato once they have settled.
void Melody(Song& s, int bar, const std::string& text, int volume) {
  std::istringstream in(text);
  std::string token;
  int row = Song::Row(bar, 0);
  while (in >> token) {
    const bool glide = token[0] == '/';
    if (glide) token.erase(0, 1);
    const size_t colon = token.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("note without length: " + token);
    const int length = std::stoi(token.substr(colon + 1));
    const std::string name = token.substr(0, colon);
    if (name == ".") {
      s.Effect(row, kChLead, 'D', kRestFade);
    } else {
      s.Play(row, kChLead, ParsePitch(name), kLead, volume);
      if (glide) {
        s.Cell(row, kChLead).instrument = 0;
        s.Effect(row, kChLead, 'G', kLeadGlide);
      }
      if (length >= 6) {
        for (int r = row + (glide ? 4 : 3); r < row + length; ++r) s.Effect(r, kChLead, 'H', kLeadVibrato);
      }
    }
    row += length;
  }
  if ((row - Song::Row(bar, 0)) % kBarRows != 0) throw std::invalid_argument("melody does not fill its bars");
}

// The lead's last note falls away: a portamento down over its last rows while it fades.
void FallOff(Song& s, int bar, int fromRow, int toRow) {
  for (int row = fromRow; row < toRow; ++row) s.Effect(Song::Row(bar, row), kChLead, 'E', 0x04);
}

// The melodies, one string per pattern (four bars).
const char* const kThemeA1 =
    "A-4:2 C-5:2 E-5:2 A-5:4 G-5:2 E-5:2 D-5:2 "
    "C-5:2 D-5:2 F-5:2 A-5:4 G-5:2 F-5:2 E-5:2 "
    "E-5:3 G-5:3 E-5:2 D-5:4 C-5:4 "
    "D-5:6 B-4:2 G-4:4 B-4:2 D-5:2";
const char* const kThemeA2 =
    "A-4:2 C-5:2 E-5:2 A-5:4 G-5:2 E-5:2 D-5:2 "
    "C-5:2 D-5:2 F-5:2 A-5:4 C-6:4 A-5:2 "
    "G-5:6 E-5:2 G-5:2 A-5:2 G-5:2 E-5:2 "
    "G#5:6 B-5:2 E-5:8";
const char* const kThemeA3 =
    "E-5:2 A-5:2 C-6:3 B-5:3 A-5:2 E-5:4 "
    "F-5:2 A-5:2 C-6:3 A-5:3 G-5:2 F-5:4 "
    "E-5:2 G-5:2 C-6:3 G-5:3 E-5:2 G-5:4 "
    "D-6:6 B-5:2 G-5:4 D-5:4";
const char* const kThemeA4 =
    "F-5:4 E-5:2 D-5:2 A-4:4 D-5:4 "
    "C-5:4 F-5:2 A-5:2 C-6:8 "
    "B-5:4 A-5:2 G-5:2 D-5:4 G-5:4 "
    "G#5:4 A-5:2 B-5:10";
const char* const kThemeB1 =
    "C-6:6 A-5:2 F-5:4 A-5:4 "
    "B-5:6 G-5:2 D-5:4 G-5:4 "
    "G-5:6 E-5:2 B-4:4 E-5:2 G-5:2 "
    "A-5:12 G-5:2 E-5:2";
const char* const kThemeB2 =
    "C-6:6 A-5:2 F-5:4 C-6:4 "
    "D-6:6 B-5:2 G-5:4 D-6:4 "
    "/E-6:16 "
    "D-6:4 B-5:4 G#5:4 E-5:4";
const char* const kBreakdown1 =
    "E-5:8 /A-5:8 "
    "A-5:8 /C-6:4 A-5:4 "
    "/D-6:8 A-5:4 F-5:4 "
    "G#5:8 /B-5:8";
const char* const kBreakdown2 =
    ".:32 "
    "D-5:4 F-5:4 A-5:4 D-6:4 "
    "E-6:16";
const char* const kReturn1 =
    "A-5:2 E-5:2 A-5:2 C-6:4 B-5:2 A-5:2 G-5:2 "
    "F-5:2 C-5:2 F-5:2 A-5:4 G-5:2 F-5:2 E-5:2 "
    "E-5:2 G-5:2 C-6:4 B-5:2 C-6:2 D-6:4 "
    "B-5:6 A-5:2 G-5:4 D-5:4";
const char* const kOutro =
    "A-5:16 "
    "/C-6:8 A-5:8 "
    "B-5:8 /D-6:8 "
    "B-5:16";
// The pick-up into theme A, over the last bar of the intro.
const char* const kPickUp = ".:8 B-4:2 D-5:2 E-5:2 G#4:2";

// The first bar of a pattern.
int Bars(int pattern) { return pattern * kPatternBars; }

// Patterns 0-1: the intro over the captions. The pad and a plucked chip line with its echo; bass and hats in
// the second. Pattern 2: the kick joins, the lead's pick-up over the dominant, and a roll into the main part.
void ComposeIntro(Song& s) {
  for (int b = Bars(0); b < Bars(2); ++b) {
    PadBar(s, b, 44);
    ChipBroken(s, b, 36);
  }
  s.Effect(0, kChKick, 'A', kSpeed);  // speed and tempo again on each return to the start
  s.Effect(0, kChSnare, 'T', kTempo);
  for (int b = Bars(1); b < Bars(2); ++b) {
    BassLong(s, b, 40);
    HatsBar(s, b, Hats::kTicks);
  }
  for (int b = Bars(2); b < Bars(3); ++b) {
    PadBar(s, b, 42);
    ChipBroken(s, b, 34);
    if (b < Bars(3) - 1) {
      KickBar(s, b, 0, 52);
      HatsBar(s, b, Hats::kTicks);
      BassDrive(s, b);
    } else {
      BassLong(s, b, 44);
      FillBar(s, b, 0);
      KickBar(s, b, 0, 56);
    }
  }
  Melody(s, Bars(3) - 1, kPickUp, 42);
}

// Patterns 3-8: the main part. Theme A four times with growing variation, then theme B; its last note drops
// away into the breakdown.
void ComposeMainPart(Song& s) {
  const char* const mainThemes[] = {kThemeA1, kThemeA2, kThemeA3, kThemeA4, kThemeB1, kThemeB2};
  for (int p = 3; p <= 8; ++p) {
    const bool themeB = p >= 7;
    for (int i = 0; i < kPatternBars; ++i) {
      const int b = Bars(p) + i;
      const bool lastBar = i == kPatternBars - 1;
      KickBar(s, b, themeB ? (i % 2 ? 2 : 0) : (i % 2 ? 1 : 0));
      SnareBar(s, b, p >= 5);
      if (i == 0 && (p == 3 || p == 7)) CrashBar(s, b, themeB ? Hats::kDrive : Hats::kGroove);
      else HatsBar(s, b, themeB || p == 6 ? Hats::kDrive : Hats::kGroove);
      if (themeB) BassRoll(s, b);
      else BassDrive(s, b, p == 3 ? 0 : (i % 2) + (p >= 5));
      ChipArpeggio(s, b, 24, p == 5 || p == 7);
      PadBar(s, b, 28);
      if (lastBar && (p == 4 || p == 7)) FillBar(s, b, 12);
      if (lastBar && (p == 6 || p == 8)) FillBar(s, b, 8);
    }
    Melody(s, Bars(p), mainThemes[p - 3], 42);
  }
  FallOff(s, Bars(9) - 1, 12, 16);
}

// Patterns 9-10: the breakdown. The drums stop under a crash; pad, gliding bass and a slow lead; then the
// build-up.
void ComposeBreakdown(Song& s) {
  for (int i = 0; i < 2 * kPatternBars; ++i) {
    const int b = Bars(9) + i;
    PadBar(s, b, 44);
    if (i < 6) BassLong(s, b, 42, i > 0);
    if (i < 6) ChipSwell(s, b, 26);
  }
  s.Play(Song::Row(Bars(9), 0), kChHats, kDrumPitch, kCrash, 54);
  Melody(s, Bars(9), kBreakdown1, 40);
  Melody(s, Bars(10), kBreakdown2, 40);
  for (int b = Bars(10); b < Bars(10) + 2; ++b) HatsBar(s, b, Hats::kTicks, b == Bars(10) ? 8 : 0);
  for (int b = Bars(10) + 2; b < Bars(11); ++b) {
    KickBar(s, b, 0, 50);
    HatsBar(s, b, Hats::kTicks);
    BassDrive(s, b);
  }
  RollBars(s, Bars(10) + 2);
  ChipRise(s, Bars(10) + 2, 14, 30);
  ChipRise(s, Bars(10) + 3, 24, 40);
}

// Patterns 11-14: the return, everything at once, with the themes varied.
void ComposeReturn(Song& s) {
  const char* const returnThemes[] = {kReturn1, kThemeA2, kThemeB1, kThemeB2};
  for (int p = 11; p <= 14; ++p) {
    const bool themeB = p >= 13;
    for (int i = 0; i < kPatternBars; ++i) {
      const int b = Bars(p) + i;
      const bool lastBar = i == kPatternBars - 1;
      KickBar(s, b, i % 2 ? (themeB ? 2 : 1) : 0);
      SnareBar(s, b, true);
      if (i == 0 && (p == 11 || p == 13)) CrashBar(s, b, Hats::kDrive);
      else HatsBar(s, b, Hats::kDrive);
      if (themeB) BassRoll(s, b);
      else BassDrive(s, b, (i % 2) + 1);
      ChipArpeggio(s, b, 24, p % 2 == 1);
      PadBar(s, b, 28);
      if (lastBar) FillBar(s, b, p == 14 ? 8 : 12);
    }
    Melody(s, Bars(p), returnThemes[p - 11], 42);
  }
}

// Pattern 15: the outro. Two bars of groove, then the drums stop on a crash and the E major chord fades into
// the loop.
void ComposeOutro(Song& s) {
  for (int i = 0; i < kPatternBars; ++i) {
    const int b = Bars(15) + i;
    if (i < 2) {
      KickBar(s, b, 0);
      SnareBar(s, b, false);
      if (i == 0) CrashBar(s, b, Hats::kGroove);
      else HatsBar(s, b, Hats::kGroove);
      BassDrive(s, b, 0);
      ChipArpeggio(s, b, 22, false);
    } else {
      BassLong(s, b, 40);
      ChipSwell(s, b, i == 2 ? 24 : 18);
    }
    PadBar(s, b, i < 2 ? 30 : 38, i < 3);
  }
  s.Play(Song::Row(Bars(15) + 2, 0), kChKick, kDrumPitch, kKick, 60);
  s.Play(Song::Row(Bars(15) + 2, 0), kChHats, kDrumPitch, kCrash, 50);
  Melody(s, Bars(15), kOutro, 40);
  for (int row = 8; row < kBarRows; ++row) s.Effect(Song::Row(Bars(15) + 3, row), kChLead, 'D', 0x01);
  for (int row = 4; row < kBarRows; ++row) s.Effect(Song::Row(Bars(15) + 3, row), kChBass, 'D', 0x01);
  // On the return to the start the bass, the only part still holding a note that the intro does not play,
  // is cut.
  s.Cell(0, kChBass).note = kS3mNoteCut;
}

// The echo: of the chip's plucked line through the intro, of the lead from its pick-up on.
void ComposeEchoes(Song& s) {
  s.Echo(0, Song::Row(Bars(3) - 1, 0), kChArp, kChEcho, 0.5);
  s.Echo(Song::Row(Bars(3) - 1, 0), kBars * kBarRows, kChLead, kChEcho, 0.45);
}

}  // namespace

S3mModule ComposeVoranthe() {
  Song s;
  ComposeIntro(s);
  ComposeMainPart(s);
  ComposeBreakdown(s);
  ComposeReturn(s);
  ComposeOutro(s);
  ComposeEchoes(s);

  S3mModule m;
  m.title = "VORANTHE by ZAQ";
  m.initialSpeed = kSpeed;
  m.initialTempo = kTempo;
  m.globalVolume = 64;
  m.masterVolume = 52;
  m.stereo = true;
  // Settings L1, R1, R2, L2, L3, R3, L4, R4; pans from the kick in the middle to the pad on the left and the
  // chip and the echo on the right.
  m.channels = {{0, 7}, {8, 9}, {9, 11}, {1, 7}, {2, 5}, {10, 12}, {3, 3}, {11, 10}};
  m.samples = {MakeKick(), MakeSnare(), MakeClosedHat(), MakeOpenHat(),  MakeCrash(),
               MakeBass(), MakeLead(),  MakePad(true),   MakePad(false), MakeChip()};
  m.patterns = s.Patterns();
  for (int p = 0; p < kPatterns; ++p) m.orders.push_back(static_cast<uint8_t>(p));
  return m;
}

std::vector<uint8_t> BuildVorantheModule() { return WriteS3m(ComposeVoranthe()); }
