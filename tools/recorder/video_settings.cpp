// The video's frame: reading its size, and placing the 4:3 picture in it.
#include "tools/recorder/video_settings.h"

#include <algorithm>
#include <cctype>

namespace {

// A side of WxH: digits only, without sign, space or overflow; false otherwise.
bool ReadSide(const std::string& text, size_t& at, int& side) {
  const size_t start = at;
  int64_t value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at] - '0');
    if (value > 1000000) return false;
    ++at;
  }
  side = int(value);
  return at > start;
}

}  // namespace

bool ParseVideoSize(const std::string& text, int& width, int& height, std::string& error) {
  int w = 0, h = 0;
  size_t at = 0;
  const bool read =
      ReadSide(text, at, w) && at < text.size() && text[at++] == 'x' && ReadSide(text, at, h) && at == text.size();
  if (!read) {
    error = "--video-size takes WxH, e.g. 1440x1080 or 1920x1080";
    return false;
  }
  if (w < kMinVideoWidth || h < kMinVideoHeight || w > kMaxVideoWidth || h > kMaxVideoHeight || w % 2 || h % 2) {
    error = "--video-size must be even sides from " + std::to_string(kMinVideoWidth) + "x" +
            std::to_string(kMinVideoHeight) + " to " + std::to_string(kMaxVideoWidth) + "x" +
            std::to_string(kMaxVideoHeight);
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
