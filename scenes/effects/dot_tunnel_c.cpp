// The third dot tunnel (not drawn yet).
#include "scenes/scenes.h"

void DotTunnelC() {}
