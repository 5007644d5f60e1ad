// The window's size limits, which the window holds and its --window option checks.
#pragma once

// The smallest window the program keeps.
inline constexpr int kMinWindowWidth = 320, kMinWindowHeight = 240;

// The largest window side drawn, whatever the displays (a picture of 8192 x 8192 pixels is
// 256 MB already): the window is held within it, within the largest display's side and within
// the renderer's largest texture.
inline constexpr int kMaxWindowSide = 8192;

// The largest side that --window accepts. A size asked for past kMaxWindowSide is not refused:
// the window opens held within what it draws.
inline constexpr int kMaxWindowSideAsked = 16384;
