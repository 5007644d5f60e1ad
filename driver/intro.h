// The intro: the captions cut from the caption sheet, each faded in and out.
#pragma once

#include "machine/palette.h"

// The caption sheet's palette, filled at start-up; the target of every caption fade.
extern Palette CaptionPalette;

void IntroCaptions();
