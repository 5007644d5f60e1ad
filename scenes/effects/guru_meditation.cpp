// The failure screen (not drawn yet).
#include "scenes/scenes.h"

void GuruMeditationScene() {}
