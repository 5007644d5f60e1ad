// The few things the programs ask of the operating system beyond the standard library, in one
// place: platform_posix.cpp implements them for Linux, platform_windows.cpp for Windows.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// A path named in UTF-8, as the programs name every path, for the standard library's file calls,
// and back. (On Windows the standard library reads a narrow string in another code page than
// UTF-8; on Linux these change nothing, not even bytes that are no UTF-8.)
inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// What open() adds for a file of the program's own: not inherited by the programs it starts,
// and written as bytes (Windows would write a text file's line ends as CR LF).
#ifdef _WIN32
inline constexpr int kOwnFileFlags = O_BINARY | O_NOINHERIT;
#else
inline constexpr int kOwnFileFlags = O_CLOEXEC;
#endif

// Whether the program may write the file at the UTF-8 path (folder: make files in the folder);
// errno says why not.
bool CanWrite(const std::string& utf8, bool folder);

// Which file a name leads to: equal for every name of one file (a hard link, another spelling).
struct FileKey {
  uint64_t device = 0;  // the device or volume
  uint64_t file = 0;    // the file's number on it
  bool operator==(const FileKey&) const = default;
};
// The key of the file at the UTF-8 path (links followed); false when it does not exist.
bool KeyOfFile(const std::string& utf8, FileKey& key);
// The key of the file that standard output writes; false for a console or a pipe.
bool KeyOfStandardOutput(FileKey& key);
// The system's file that takes every write ("/dev/null", or "NUL" on Windows).
const char* NullDevice();

// The program's arguments in UTF-8, whatever the system's code page (on Windows read again from
// the wide command line; elsewhere argv as it is). argv() ends with a null pointer.
class Arguments {
 public:
  Arguments(int argc, char** argv);
  int argc() const { return int(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;  // each argument, argv[0] first
  std::vector<char*> pointers_;       // into strings_, then nullptr
};

// Makes standard output and standard error reach the console the program was started from, in
// UTF-8 and with its colour sequences understood. A Windows program without a console of its own
// (a window program) attaches to its parent's console when it has one and its output is not
// redirected; elsewhere nothing needs doing.
void SetUpConsole();

// Calls handler (from any thread, or as a signal handler: it may only set a flag) when the user
// interrupts the program (Ctrl+C: SIGINT) or it is asked to end (SIGTERM; on Windows also the
// console closing, logging off and shutting down). withHangUp: also a hang-up (SIGHUP, the
// terminal closed), where the system has one.
void OnInterrupt(void (*handler)(int signal), bool withHangUp);

// The running program's own path in UTF-8; empty when it cannot be read.
std::string ExecutablePath();

// The user's pictures folder as the system names it (on Windows the Pictures known folder);
// empty where the system has no such call (Linux reads its user-dirs.dirs instead).
std::string SystemPicturesFolder();

// The process's peak resident memory in bytes (0 when unknown).
size_t PeakMemoryBytes();

}  // namespace platform
