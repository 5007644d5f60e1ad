// The sound kit (placeholder until the devices and players are in).
#include "platform/soundkit.h"

void SoundKitShutdown(Pc&) {}
