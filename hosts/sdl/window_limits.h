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

// The first size of a window asked for at width x height on a desktop whose usable area (the
// screen less its panels) is usableWidth x usableHeight: a size that fits is kept; a larger one
// is shrunk, keeping its shape, until it fits, though not below the smallest window. Without a
// usable area (0 x 0) the size is kept.
inline void FitToUsableArea(int& width, int& height, int usableWidth, int usableHeight) {
  if (usableWidth <= 0 || usableHeight <= 0 || (width <= usableWidth && height <= usableHeight)) return;
  const long long w = width, h = height;
  if (w * usableHeight > h * usableWidth) {
    width = usableWidth;
    height = int(h * usableWidth / w);
  } else {
    height = usableHeight;
    width = int(w * usableHeight / h);
  }
  if (width < kMinWindowWidth) width = kMinWindowWidth;
  if (height < kMinWindowHeight) height = kMinWindowHeight;
}
