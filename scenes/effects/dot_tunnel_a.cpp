// The first dot tunnel (not drawn yet).
#include "scenes/scenes.h"

void DotTunnelA() {}
