// The module file as DOS opens and reads it: an existing ordinary file, read-only.
#include "runtime/sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

ModuleFile::~ModuleFile() { Close(); }

bool ModuleFile::Open(std::string_view name) {
  Close();
  const std::string path(name);
  // Without waiting: opening a FIFO would otherwise block until something writes to it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  // DOS opens no directories or devices; only ordinary files are modules.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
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
    const ssize_t n = ::read(fd_, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += size_t(n);
  }
  return long(got);
}

long ModuleFile::Size() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return -1;
  return long(info.st_size);
}

void ModuleFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
