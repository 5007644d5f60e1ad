// The shaded cube (not drawn yet).
#include "scenes/scenes.h"

void ShadedCube() {}
