// The small modules that the sound tests play: a short S3M and a four-channel MOD.
#include <cmath>

#include "tools/compose/instruments.h"
#include "tools/compose/mod.h"
#include "tools/compose/modules.h"

std::vector<uint8_t> BuildTestS3m() {
  S3mModule m;
  m.title = "VORANTHE test tune";
  m.initialSpeed = 3;
  m.initialTempo = 125;  // 64 rows of 3 ticks at 50 ticks a second: 3.84 s
  m.masterVolume = 48;
  m.channels = {{0, 3}, {8, 12}, {1, 7}, {9, 8}};
  m.samples = {MakeChip(), MakeBass(), MakeKick()};
  m.orders = {0};
  S3mPattern p;
  // A minor, then F major, then C, then G: the chip arpeggiates, the bass holds the root, the kick keeps time.
  const int roots[4] = {9, 5, 0, 7};
  const bool minor[4] = {true, false, false, false};
  for (int row = 0; row < kS3mRows; ++row) {
    const int bar = row / 16;
    const int root = roots[bar];
    S3mCell& chip = p.rows[row][0];
    if (row % 4 == 0) {
      chip.note = S3mNote(5, root);
      chip.instrument = 1;
      chip.volume = 40;
    }
    chip.command = 'J';
    chip.info = minor[bar] ? 0x37 : 0x47;
    if (row % 16 == 0) {
      S3mCell& bass = p.rows[row][1];
      bass.note = S3mNote(root >= 4 ? 1 : 2, root);
      bass.instrument = 2;
      bass.volume = 48;
    }
    if (row % 8 == 0) {
      S3mCell& kick = p.rows[row][2];
      kick.note = S3mNote(4, 0);
      kick.instrument = 3;
      kick.volume = 56;
    }
    if (row % 16 == 8) {
      S3mCell& fifth = p.rows[row][3];
      fifth.note = S3mNote(4, (root + 7) % 12);
      fifth.instrument = 1;
      fifth.volume = 24;
      fifth.command = 'D';
      fifth.info = 0x02;  // fades out over the half bar
    }
  }
  m.patterns = {p};
  return WriteS3m(m);
}

std::vector<uint8_t> BuildTestMod() {
  ModModule m;
  m.title = "VORANTHE test mod";
  // One 64-byte cycle of a square wave, looped.
  ModSample square;
  square.name = "Square";
  square.volume = 48;
  for (int i = 0; i < 64; ++i) square.data.push_back(static_cast<int8_t>(i < 32 ? 80 : -80));
  square.loopStart = 0;
  square.loopLength = 64;
  m.samples = {square};
  ModPattern p;
  // An A minor chord entering one voice at a time, then held to the end of the pattern.
  const int semitones[4] = {9, 0, 4, 9};
  const int octaves[4] = {1, 2, 2, 2};
  for (int ch = 0; ch < kModChannels; ++ch) {
    ModCell& cell = p.rows[ch * 4][ch];
    cell.period = ModPeriod(octaves[ch], semitones[ch]);
    cell.sample = 1;
  }
  p.rows[0][0].effect = 0xF;
  p.rows[0][0].param = 6;  // speed 6
  m.patterns = {p};
  m.orders = {0};
  return WriteMod(m);
}
