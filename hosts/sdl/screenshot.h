// Where the window's screenshots go (F12 writes the picture there as an indexed PNG).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The folder screenshots go into: $XDG_PICTURES_DIR from the environment, else from the user's
// user-dirs.dirs ($XDG_CONFIG_HOME, or ~/.config), when that folder exists; else the current
// folder (".").
std::string ScreenshotFolder();

// folder/voranthe-NNNN.png (just the name in "."), with the smallest number from 0001 that no
// file has yet; "" when all 9999 are taken.
std::string NextScreenshotPath(const std::string& folder);

// The folders a screenshot is tried in, in order: ScreenshotFolder(), then the home folder
// ($HOME), then the temporary folder ($TMPDIR, else /tmp), each once.
std::vector<std::string> ScreenshotFolders();

// What became of a screenshot: the file written ("" when none could be), and the line for
// standard error (the path; or each folder that failed with its cause, and where it went instead).
struct ScreenshotOutcome {
  std::string path;
  std::string message;
};

// Writes the PNG file's bytes as the next free voranthe-NNNN.png in the first of the folders
// where that works. A file that cannot be written whole (a full disk) is removed before the next
// folder is tried.
ScreenshotOutcome SaveScreenshot(const std::vector<uint8_t>& png, const std::vector<std::string>& folders);
