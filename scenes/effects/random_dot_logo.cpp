// The random-dot logo (not drawn yet).
#include "scenes/scenes.h"

void RandomDotLogoScene() {}
