// The sound setup screen: the text-mode menus in which the user picks the sound device,
// its port, IRQ and DMA, or asks for autodetection.
#pragma once

// The credit line shown under the title (66 characters).
extern const char* const kSetupCreditLine;

// The setup screen's name in the captures.
inline constexpr const char* kSetupScreenName = "SetupScreen";

// Runs the menus; on return soundSettings.device is set, and the port, IRQ, DMA, mix rate
// and output mode as the choices made them.
void SetupScreen();
