// The module file as DOS opens and reads it: an existing ordinary file, read-only.
#pragma once

#include <cstddef>
#include <string_view>

class ModuleFile {
 public:
  ModuleFile() = default;
  ~ModuleFile();
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  // Opens the named file, relative to the current directory, for reading only. False when it
  // does not exist, is refused, or is no ordinary file (a directory, a FIFO, a device): the
  // open never waits, not even for a FIFO's writer.
  bool Open(std::string_view name);
  // Reads up to size bytes; the number read (fewer at the end of the file), or -1 when
  // reading fails.
  long Read(void* buffer, size_t size);
  // The file's length in bytes, or -1 when it cannot be found.
  long Size() const;
  void Close();

 private:
  int fd_ = -1;  // the open file (in the page: the page's handle on it), -1 when closed
};
