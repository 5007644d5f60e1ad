// The module file as DOS opens and reads it, on Windows: an existing ordinary file, read-only,
// named in UTF-8 and read as bytes (never through the C library's text mode).
#include "runtime/sound_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <string>

namespace {

std::wstring Wide(std::string_view utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

}  // namespace

ModuleFile::~ModuleFile() { Close(); }

bool ModuleFile::Open(std::string_view name) {
  Close();
  const std::wstring path = Wide(name);
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return false;
  // DOS opens no directories or devices; only ordinary files are modules. Windows opens a pipe's
  // name (\\.\pipe\...) only as a pipe, which is no ordinary file either.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return false;
  struct _stat64 info {};
  if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

long ModuleFile::Read(void* buffer, size_t size) {
  if (fd_ < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  size_t got = 0;
  while (got < size) {
    const size_t want = size - got < 0x40000000 ? size - got : 0x40000000;
    const int n = _read(fd_, out + got, unsigned(want));
    if (n < 0) return -1;
    if (n == 0) break;
    got += size_t(n);
  }
  return long(got);
}

long ModuleFile::Size() const {
  struct _stat64 info {};
  if (fd_ < 0 || _fstat64(fd_, &info) != 0) return -1;
  return long(info.st_size);
}

void ModuleFile::Close() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
}
