// The credits star field (not drawn yet).
#include "scenes/scenes.h"

void CreditsScene() {}
