// The logo build-up (not drawn yet).
#include "scenes/scenes.h"

void LogoBuildUp() {}
