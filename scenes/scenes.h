// The scenes of the timeline and of the ending: each a procedure without arguments.
#pragma once

// Effects.
void DotTunnelA();
void DotTunnelB();
void DotTunnelC();
void ShadedCube();
void PlasmaScene();
void RandomDotLogoScene();
void CreditsScene();
void GuruMeditationScene();

// Picture scenes.
void LogoBuildUp();
void CloseUpSlide();
void PortraitSlide();
void CostumeSlide();
void SeatedSlide();
void StageSlide();
void ClosingScene();
