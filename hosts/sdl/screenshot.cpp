// Where the window's screenshots go, and their names.
#include "hosts/sdl/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"

namespace {

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(platform::FsPath(path), error);
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(platform::FsPath(path), error));
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs, with $HOME expanded; "" when absent.
std::string PicturesFromUserDirs() {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string file;
  if (config && *config) file = std::string(config) + "/user-dirs.dirs";
  else if (home && *home) file = std::string(home) + "/.config/user-dirs.dirs";
  else return "";
  std::ifstream in(file);
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0) continue;
    const size_t end = line.find('"', key.size());
    if (end == std::string::npos) return "";
    std::string value = line.substr(key.size(), end - key.size());
    if (value.rfind("$HOME", 0) == 0) value = std::string(home ? home : "") + value.substr(5);
    return value;
  }
  return "";
}

}  // namespace

std::string ScreenshotFolder() {
  const char* fromEnvironment = std::getenv("XDG_PICTURES_DIR");
  std::string folder = fromEnvironment && *fromEnvironment ? fromEnvironment : platform::SystemPicturesFolder();
  if (folder.empty()) folder = PicturesFromUserDirs();
  return IsFolder(folder) ? folder : ".";
}

std::string NextScreenshotPath(const std::string& folder) {
  const std::string prefix = folder == "." || folder.empty() ? "" : folder.back() == '/' ? folder : folder + "/";
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "voranthe-%04d.png", n);
    if (!Exists(prefix + name)) return prefix + name;
  }
  return "";
}
