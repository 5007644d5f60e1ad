// The synthesised instruments of the tune: drums from noise and tones, and looping tonal voices.
#pragma once

#include "tools/compose/s3m.h"

// The pitch of note C-4: a tonal sample whose cycle is P samples long is given C2Spd = P x this.
constexpr double kMiddleCHz = 261.6255653;

// The drums play at note C-4, where each plays back at the rate it was made at.
S3mSample MakeKick();
S3mSample MakeSnare();
S3mSample MakeClosedHat();
S3mSample MakeOpenHat();
S3mSample MakeCrash();

// The tonal voices, tuned so that each note sounds at its equal-tempered pitch (A-4 = 440 Hz); each ends in a
// loop of whole cycles, so it sustains for as long as the note is held.
S3mSample MakeBass();           // saw through a resonant low-pass whose cutoff falls after the attack
S3mSample MakeLead();           // saw and detuned square, bright attack settling to a sustain
S3mSample MakePad(bool minor);  // the triad on the note (minor or major), slow swell, breathing filter
S3mSample MakeChip();           // band-limited 25% pulse, one short loop: the chip voice of the arpeggios
