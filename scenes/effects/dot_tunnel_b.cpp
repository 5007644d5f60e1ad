// The second dot tunnel (not drawn yet).
#include "scenes/scenes.h"

void DotTunnelB() {}
