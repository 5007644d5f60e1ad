// Where the window's screenshots go, and their names.
#include "hosts/sdl/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"

namespace {

// Chooses a folder and a free numbered name for a screenshot and writes the PNG there.
// ScreenshotFolders lists the candidates, and SaveScreenshot goes through them in order, asking
// NextScreenshotPath for a name and WriteNewFile to create it, until one succeeds. Failures travel
// as text, with an empty string for success, and are joined into the final message.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(platform::FsPath(path), error);
}

// Looks at a link itself and not its target, so a dangling link counts as a taken name, just as
// O_EXCL refuses it.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(platform::FsPath(path), error));
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs, with $HOME expanded; "" when absent.
std::string PicturesFromUserDirs() {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string file;
  // An empty variable counts as unset, here and for HOME.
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
    // With HOME=/home/user, $HOME/Pictures loses its first 5 characters and becomes
    // /home/user/Pictures.
    if (value.rfind("$HOME", 0) == 0) value = std::string(home ? home : "") + value.substr(5);
    return value;
  }
  return "";
}

// Creates path (never over a file that is there) and writes bytes to it whole; "" when that
// worked, else the cause, with the partial file removed.
std::string WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // O_EXCL makes the check and the creation one step, so a file that appeared after the name was
  // chosen is left alone.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | platform::kOwnFileFlags, 0666);
  if (fd < 0) return std::strerror(errno);
  size_t done = 0;
  int cause = 0;
  while (done < bytes.size()) {
    // A megabyte at a time at most: Windows' write takes an unsigned count.
    const auto chunk = unsigned(std::min<size_t>(bytes.size() - done, size_t(1) << 20));
    const auto n = write(fd, bytes.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk; trying again could
      // loop forever.
      cause = n < 0 ? errno : ENOSPC;
      break;
    }
    done += size_t(n);
  }
  // Closing can bring up a late write error, but an earlier cause is kept.
  if (close(fd) != 0 && cause == 0) cause = errno;
  if (cause == 0) return "";
  unlink(path.c_str());
  return std::strerror(cause);
}

}  // namespace

std::string ScreenshotFolder() {
  const char* fromEnvironment = std::getenv("XDG_PICTURES_DIR");
  std::string folder = fromEnvironment && *fromEnvironment ? fromEnvironment : platform::SystemPicturesFolder();
  // Read only when both earlier sources are empty: a variable that names a folder that does not
  // exist leads to the current folder, not here.
  if (folder.empty()) folder = PicturesFromUserDirs();
  return IsFolder(folder) ? folder : ".";
}

std::string NextScreenshotPath(const std::string& folder) {
  const std::string prefix = folder == "." || folder.empty() ? "" : folder.back() == '/' ? folder : folder + "/";
  // The search starts from 1 on each call, so gaps are filled: with 0001 and 0003 taken, the
  // result is 0002.
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "voranthe-%04d.png", n);
    if (!Exists(prefix + name)) return prefix + name;
  }
  return "";
}

std::vector<std::string> ScreenshotFolders() {
  std::vector<std::string> folders{ScreenshotFolder()};
  const char* home = std::getenv("HOME");
  const char* temporary = std::getenv("TMPDIR");
  for (const std::string& folder :
       {std::string(home ? home : ""), std::string(temporary && *temporary ? temporary : "/tmp")}) {
    // The check also drops the empty string that an unset HOME gives. The first entry is added
    // without it, so the list is never empty.
    if (IsFolder(folder) && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  return folders;
}

ScreenshotOutcome SaveScreenshot(const std::vector<uint8_t>& png, const std::vector<std::string>& folders) {
  ScreenshotOutcome outcome;
  std::string failures;
  for (const std::string& folder : folders) {
    const std::string path = NextScreenshotPath(folder);
    const std::string cause = path.empty() ? "all 9999 names are taken" : WriteNewFile(path, png);
    if (cause.empty()) {
      outcome.path = path;
      // After an earlier failure the message names both the failed places and the file written;
      // otherwise it is just the path.
      outcome.message = failures.empty() ? path
                                         : "voranthe: cannot write a screenshot to " + failures + "; written to " +
                                               path + " instead";
      return outcome;
    }
    if (!failures.empty()) failures += ", nor to ";
    failures += (path.empty() ? folder : path) + " (" + cause + ")";
  }
  // Reached when no folder worked; path stays empty, and "any folder" is for an empty list.
  outcome.message = "voranthe: cannot write a screenshot to " + (failures.empty() ? "any folder" : failures);
  return outcome;
}
