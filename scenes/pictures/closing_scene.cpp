// The closing picture (not drawn yet).
#include "scenes/scenes.h"

void ClosingScene() {}
