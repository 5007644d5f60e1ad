// Where the window's screenshots go (F12 writes the picture there as an indexed PNG).
#pragma once

#include <string>

// The folder screenshots go into: $XDG_PICTURES_DIR from the environment, else from the user's
// user-dirs.dirs ($XDG_CONFIG_HOME, or ~/.config), when that folder exists; else the current
// folder (".").
std::string ScreenshotFolder();

// folder/voranthe-NNNN.png (just the name in "."), with the smallest number from 0001 that no
// file has yet; "" when all 9999 are taken.
std::string NextScreenshotPath(const std::string& folder);
