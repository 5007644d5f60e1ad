// The plasma (not drawn yet).
#include "scenes/scenes.h"

void PlasmaScene() {}
