// The operating system's services of platform.h on Windows: the wide command line, the parent's
// console, the console's control events, the module's path and the known folders.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// windows.h comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <io.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
  if (length < 0) out.pop_back();  // the terminating null that was counted
  return out;
}

// The handler that OnInterrupt was given.
void (*interruptHandler)(int) = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (!interruptHandler) return FALSE;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      interruptHandler(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process as soon as this returns: wait here while the program
      // finishes (it exits the process itself, or the system's time-out does).
      interruptHandler(SIGTERM);
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

// The console's output code page before SetUpConsole, given back at exit (0: unchanged).
UINT previousOutputCodePage = 0;

void RestoreCodePage() {
  if (previousOutputCodePage) SetConsoleOutputCP(previousOutputCodePage);
}

// Whether a standard handle leads somewhere (a file, a pipe, a console).
bool Connected(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

bool KeyOfHandle(HANDLE handle, FileKey& key) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) return false;
  key.device = info.dwVolumeSerialNumber;
  key.file = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

bool CanWrite(const std::string& utf8, bool) {
  // (Windows has no right to search a folder: writing it is all.)
  return _waccess(Wide(utf8).c_str(), 2) == 0;
}

bool KeyOfFile(const std::string& utf8, FileKey& key) {
  // Opened for its attributes only, a folder too (backup semantics), sharing everything.
  HANDLE handle = CreateFileW(Wide(utf8).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = KeyOfHandle(handle, key);
  CloseHandle(handle);
  return known;
}

bool KeyOfStandardOutput(FileKey& key) { return KeyOfHandle(GetStdHandle(STD_OUTPUT_HANDLE), key); }

const char* NullDevice() { return "NUL"; }

Arguments::Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide && count == argc) {
    for (int i = 0; i < count; ++i) strings_.push_back(Utf8(wide[i]));
  } else {
    strings_.assign(argv, argv + argc);
  }
  if (wide) LocalFree(wide);
  for (std::string& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}

void SetUpConsole() {
  const bool outConnected = Connected(STD_OUTPUT_HANDLE), errConnected = Connected(STD_ERROR_HANDLE);
  // A window program has no console; started from one, it writes to its parent's, except where
  // its output already goes elsewhere (a file, a pipe).
  if (!GetConsoleWindow() && (!outConnected || !errConnected) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!outConnected && std::freopen("CONOUT$", "w", stdout)) setvbuf(stdout, nullptr, _IOLBF, 4096);
    if (!errConnected && std::freopen("CONOUT$", "w", stderr)) setvbuf(stderr, nullptr, _IONBF, 0);
  }
  if (!GetConsoleWindow()) return;
  // The program writes UTF-8 and the colour sequences of a terminal.
  const UINT codePage = GetConsoleOutputCP();
  if (codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    previousOutputCodePage = codePage;
    std::atexit(RestoreCodePage);
  }
  for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

void OnInterrupt(void (*handler)(int signal), bool) {
  // Windows has no hang-up: the console closing is a request to end.
  interruptHandler = handler;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    if (n < path.size()) return Utf8(path.data(), int(n));
    path.resize(path.size() * 2);
  }
}

std::string SystemPicturesFolder() {
  wchar_t* folder = nullptr;
  std::string out;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &folder) == S_OK) out = Utf8(folder);
  CoTaskMemFree(folder);
  return out;
}

size_t PeakMemoryBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

}  // namespace platform
