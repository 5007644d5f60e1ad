// The video's frame: reading its size, and placing the 4:3 picture in it.
#include "tools/recorder/video_settings.h"

#include <algorithm>

#include "cli/values.h"

bool ParseVideoSize(const std::string& text, int& width, int& height, std::string& error) {
  int w = 0, h = 0;
  if (!ParseSize(text, {kMinVideoWidth, kMinVideoHeight, kMaxVideoWidth, kMaxVideoHeight}, w, h, error)) {
    error = "--video-size: " + error;
    return false;
  }
  if (w % 2 || h % 2) {
    error = "--video-size " + text + " has an odd side (e.g. 1440x1080, 1920x1080)";
    return false;
  }
  width = w;
  height = h;
  return true;
}

PictureArea PictureIn(int frameWidth, int frameHeight) {
  // 4k x 3k, with k even so that both sides are even.
  const int k = std::min(frameWidth / 4, frameHeight / 3) & ~1;
  PictureArea area;
  area.width = 4 * k;
  area.height = 3 * k;
  area.x = ((frameWidth - area.width) / 2) & ~1;
  area.y = ((frameHeight - area.height) / 2) & ~1;
  return area;
}
