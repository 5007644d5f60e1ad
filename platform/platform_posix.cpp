// The operating system's services of platform.h on Linux (and other POSIX systems).
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "platform/platform.h"

namespace platform {

Arguments::Arguments(int argc, char** argv) : strings_(argv, argv + argc) {
  // The pointers are taken only once strings_ is complete, since a string added later could move
  // the others and leave these pointers dangling.
  for (std::string& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}

// Making a file in a folder needs the right to search it as well as to write it, hence X_OK beside
// W_OK.
bool CanWrite(const std::string& utf8, bool folder) { return access(utf8.c_str(), folder ? W_OK | X_OK : W_OK) == 0; }

namespace {

// Returns true in every case so that the callers can chain it after stat or fstat with &&; when
// that call fails, key keeps its old value.
bool KeyOf(const struct stat& st, FileKey& key) {
  key.device = uint64_t(st.st_dev);
  key.file = uint64_t(st.st_ino);
  return true;
}

}  // namespace

bool KeyOfFile(const std::string& utf8, FileKey& key) {
  struct stat st {};
  return stat(utf8.c_str(), &st) == 0 && KeyOf(st, key);
}

bool KeyOfStandardOutput(FileKey& key) {
  struct stat st {};
  return fstat(1, &st) == 0 && KeyOf(st, key);
}

const char* NullDevice() { return "/dev/null"; }

void SetUpConsole() {}

void OnInterrupt(void (*handler)(int signal), bool withHangUp) {
  // Zero initialisation leaves sa_flags at 0, without SA_RESTART, so a blocking system call that a
  // signal interrupts may return with EINTR.
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  if (withHangUp) sigaction(SIGHUP, &action, nullptr);
}

std::string ExecutablePath() {
  std::error_code error;
  // The overload with an error code does not throw; an unreadable link ends as the empty string
  // below.
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string SystemPicturesFolder() { return {}; }

size_t PeakMemoryBytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return size_t(usage.ru_maxrss) * 1024;  // Linux counts kilobytes
}

}  // namespace platform
