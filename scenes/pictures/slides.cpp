// The five photograph slides (not drawn yet).
#include "scenes/scenes.h"

void CloseUpSlide() {}
void PortraitSlide() {}
void CostumeSlide() {}
void SeatedSlide() {}
void StageSlide() {}
