// The module file as DOS opens and reads it, in the web page: the page has no file system, only
// the files it fetched for the program and handed it by name (Module.files: the music), opened
// read-only and read on from the start as a file is.
#include <string>

#include <emscripten.h>

#include "runtime/sound_file.h"

// The page's JavaScript, as written (the formatter would take it for C++).
// clang-format off
// A handle on the file named, or -1 when the page has none of that name.
EM_JS(int, web_file_open, (const char* name), {
  const bytes = (Module.files || {})[UTF8ToString(name)];
  if (!bytes) return -1;
  const open = Module.openFiles || (Module.openFiles = []);
  open.push({ bytes, at: 0 });
  return open.length - 1;
});
// Copies up to size bytes from where the file was left to out: the number copied.
EM_JS(double, web_file_read, (int handle, void* out, double size), {
  const file = Module.openFiles[handle];
  const n = Math.min(size, file.bytes.length - file.at);
  HEAPU8.set(file.bytes.subarray(file.at, file.at + n), out);
  file.at += n;
  return n;
});
EM_JS(double, web_file_size, (int handle), { return Module.openFiles[handle].bytes.length; });
EM_JS(void, web_file_close, (int handle), { Module.openFiles[handle] = null; });
// clang-format on

ModuleFile::~ModuleFile() { Close(); }

bool ModuleFile::Open(std::string_view name) {
  Close();
  fd_ = web_file_open(std::string(name).c_str());
  return fd_ >= 0;
}

long ModuleFile::Read(void* buffer, size_t size) {
  if (fd_ < 0) return -1;
  return long(web_file_read(fd_, buffer, double(size)));
}

long ModuleFile::Size() const { return fd_ < 0 ? -1 : long(web_file_size(fd_)); }

void ModuleFile::Close() {
  if (fd_ >= 0) web_file_close(fd_);
  fd_ = -1;
}
