// Writing the recorder's captures: PNG frames on worker threads with their table, and JSON lines
// of the text screen.
#include "tools/recorder/capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "machine/cp437.h"
#include "machine/palette.h"
#include "hosts/common/indexed_png.h"
#include "platform/platform.h"

namespace {

// Appends a character of the text screen inside a JSON string.
void AppendCellJson(std::string& out, uint8_t ch) {
  const char32_t c = kCp437ToUnicode[ch];
  if (c == '"' || c == '\\') out += '\\';
  AppendCp437AsUtf8(out, ch);
}

// Frames queued per encoder thread at most: enough to keep them busy, few enough to bound
// the memory (a frame is at most 288 KB).
constexpr size_t kQueuedPerEncoder = 4;

}  // namespace

void RemoveOwnFile(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path file = platform::FsPath(path);
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) std::filesystem::remove(file, ec);
}

bool IsFrameName(const std::string& name) {
  constexpr size_t kDigits = 6;
  if (name.size() < kDigits + 4 || name.compare(name.size() - 4, 4, ".png") != 0) return false;
  for (size_t i = 0; i + 4 < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

bool OutputFile::Open(const std::string& path, std::string& error) {
  path_ = path;
  error_ = 0;
  // Made new where nothing is there yet; else what is there is written over (and kept if the
  // run fails: it was not the run's to remove).
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | platform::kOwnFileFlags, 0666);
  created_ = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | platform::kOwnFileFlags, 0666);
  if (fd >= 0) file_ = fdopen(fd, "wb");
  if (!file_) {
    error = CannotWrite(path, errno);
    if (fd >= 0) close(fd);
    Remove();
    return false;
  }
  return true;
}

void OutputFile::Remove() {
  if (created_) RemoveOwnFile(path_);
  created_ = false;
}

void OutputFile::Write(const void* data, size_t bytes) {
  if (!file_ || error_ || bytes == 0) return;
  if (std::fwrite(data, 1, bytes, file_) != bytes) error_ = errno ? errno : EIO;
}

bool OutputFile::Close(std::string& error) {
  if (!file_) return true;
  if (std::fflush(file_) != 0 && !error_) error_ = errno ? errno : EIO;
  if (std::fclose(file_) != 0 && !error_) error_ = errno ? errno : EIO;
  file_ = nullptr;
  if (!error_) return true;
  Remove();
  error = CannotWrite(path_, error_);
  return false;
}

void OutputFile::Discard() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  Remove();
}

std::string CannotWrite(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::strerror(error);
}

std::string TextFrameJson(const DisplayFrame& frame) {
  std::string out = "{\"frame\":" + std::to_string(frame.number) + ",\"ms\":" + std::to_string(frame.timeNs / 1000000) +
                    ",\"scene\":\"" + std::string(frame.scene) + "\",\"chars\":[";
  for (int row = 0; row < 25; ++row) {
    out += row ? ",\"" : "\"";
    for (int col = 0; col < 80; ++col) {
      const uint8_t ch = frame.textCells[(row * 80 + col) * 2];
      AppendCellJson(out, ch);
    }
    out += "\"";
  }
  out += "],\"attrs\":[";
  static const char* kHex = "0123456789abcdef";
  for (int row = 0; row < 25; ++row) {
    out += row ? ",\"" : "\"";
    for (int col = 0; col < 80; ++col) {
      const uint8_t at = frame.textCells[(row * 80 + col) * 2 + 1];
      out += kHex[at >> 4];
      out += kHex[at & 15];
    }
    out += "\"";
  }
  out += "]}";
  return out;
}

// One frame on its way to disk: a copy of what the PNG needs, then the outcome of writing it.
struct FrameWriter::Job {
  uint64_t number;
  int64_t timeNs;
  std::string scene;
  uint8_t biosMode;
  int width, height;
  std::vector<uint8_t> pixels, dac;
  std::string path;
  bool done = false;  // written, or failed with error
  int error = 0;
};

FrameWriter::FrameWriter(std::string dir) : dir_(std::move(dir)) {}

FrameWriter::~FrameWriter() {
  Stop();
  if (table_) std::fclose(table_);
}

bool FrameWriter::Open(std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(platform::FsPath(dir_), ec);
  const std::string path = dir_ + "/frames.tsv";
  // In binary mode: the same bytes on every system (no CR LF on Windows).
  table_ = std::fopen(path.c_str(), "wb");
  if (!table_) {
    error = CannotWrite(path, errno);
    return false;
  }
  std::fprintf(table_, "frame\tms\tscene\tmode\twidth\theight\n");
  if (std::fflush(table_) != 0) {
    error = CannotWrite(path, errno);
    Discard();
    return false;
  }
  tableBytes_ = std::ftell(table_);
  if (!RemoveEarlierFrames(error)) {
    Discard();
    return false;
  }
  StartThreads();
  return true;
}

bool FrameWriter::RemoveEarlierFrames(std::string& error) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(platform::FsPath(dir_), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::filesystem::file_type type = it->symlink_status(ec).type();
    if (!IsFrameName(name) ||
        (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::symlink))
      continue;
    std::filesystem::remove(it->path(), ec);
    if (ec) break;
  }
  if (!ec) return true;
  error = CannotWrite(dir_, ec.value());
  return false;
}

void FrameWriter::StartThreads() {
  // The emulation keeps one core; the encoders take the others, as many as can be started.
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  try {
    for (unsigned i = 0; i + 1 < cores && i < 16; ++i) encoders_.emplace_back([this] { Encode(); });
    lister_ = std::thread([this] { List(); });
    return;
  } catch (const std::system_error&) {
    // No more threads to be had.
  }
  if (!encoders_.empty() && !lister_.joinable()) {
    try {
      lister_ = std::thread([this] { List(); });
      return;
    } catch (const std::system_error&) {
      // Not even the table's thread.
    }
  }
  // Without an encoder or without the table's thread, each frame is written on the calling
  // thread.
  Stop();
  stopping_ = false;
  onCaller_ = true;
}

void FrameWriter::Add(const DisplayFrame& frame) {
  auto job = std::make_unique<Job>();
  job->number = frame.number;
  job->timeNs = frame.timeNs;
  job->scene = std::string(frame.scene);
  job->biosMode = frame.biosMode;
  job->width = frame.width;
  job->height = frame.height;
  job->pixels.assign(frame.pixels, frame.pixels + size_t(frame.width) * frame.height);
  job->dac.assign(frame.dac, frame.dac + 768);
  char name[32];
  std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(frame.number));
  job->path = dir_ + name;
  std::unique_lock lock(mutex_);
  if (onCaller_) {
    if (failed_) return;
    job->error = WritePng(*job);
    job->done = true;
    queued_.push_back(std::move(job));
    ListWritten();
    return;
  }
  space_.wait(lock, [&] { return failed_ || queued_.size() < kQueuedPerEncoder * encoders_.size(); });
  if (failed_) return;
  toEncode_.push_back(job.get());
  queued_.push_back(std::move(job));
  work_.notify_one();
}

bool FrameWriter::Failed() {
  std::lock_guard lock(mutex_);
  return failed_;
}

int FrameWriter::WritePng(Job& job) {
  const std::vector<uint8_t> png = EncodeIndexedPng(job.width, job.height, job.pixels.data(), job.dac.data(),
                                                    kFramePngLevel);
  if (png.empty()) return ENOMEM;
  FILE* file = std::fopen(job.path.c_str(), "wb");
  if (!file) return errno;
  int error = 0;
  if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) error = errno;
  if (std::fclose(file) != 0 && error == 0) error = errno;
  if (error) RemoveOwnFile(job.path);
  return error;
}

void FrameWriter::Encode() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stopping_ || failed_ || !toEncode_.empty(); });
    if (toEncode_.empty() || failed_) return;
    Job* job = toEncode_.front();
    toEncode_.pop_front();
    lock.unlock();
    const int error = WritePng(*job);
    lock.lock();
    job->error = error;
    job->done = true;
    // After a failure nothing more is listed: a PNG written meanwhile goes again.
    if (failed_ && !error) RemoveOwnFile(job->path);
    written_.notify_one();
  }
}

void FrameWriter::List() {
  std::unique_lock lock(mutex_);
  for (;;) {
    written_.wait(lock, [&] { return (stopping_ && queued_.empty()) || (!queued_.empty() && queued_.front()->done); });
    if (queued_.empty() || !ListWritten()) return;
  }
}

bool FrameWriter::ListWritten() {
  while (!queued_.empty() && queued_.front()->done) {
    std::unique_ptr<Job> job = std::move(queued_.front());
    queued_.pop_front();
    space_.notify_one();
    if (job->error) {
      error_ = CannotWrite(job->path, job->error);
    } else {
      std::fprintf(table_, "%llu\t%lld\t%s\t%02Xh\t%d\t%d\n", static_cast<unsigned long long>(job->number),
                   static_cast<long long>(job->timeNs / 1000000), job->scene.c_str(), job->biosMode, job->width,
                   job->height);
      // Each line goes out at once, so that the table on disk always ends with a whole line.
      if (std::fflush(table_) == 0 && !std::ferror(table_)) {
        tableBytes_ = std::ftell(table_);
        continue;
      }
      error_ = CannotWrite(dir_ + "/frames.tsv", errno);
      // Back to the last whole line; the frame it would have listed goes.
      if (ftruncate(fileno(table_), tableBytes_) != 0) {
        std::fclose(table_);
        table_ = nullptr;
        RemoveOwnFile(dir_ + "/frames.tsv");
      }
      RemoveOwnFile(job->path);
    }
    failed_ = true;
    toEncode_.clear();
    RemoveUnlisted();
    work_.notify_all();
    space_.notify_all();
    return false;
  }
  return true;
}

void FrameWriter::RemoveUnlisted() {
  for (const auto& job : queued_)
    if (job->done && !job->error) RemoveOwnFile(job->path);
}

void FrameWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    work_.notify_all();
    written_.notify_all();
  }
  for (std::thread& encoder : encoders_) encoder.join();
  encoders_.clear();
  if (lister_.joinable()) lister_.join();
}

bool FrameWriter::Finish(std::string& error) {
  Stop();
  if (table_) {
    const int closed = std::fclose(table_);
    const int cause = errno;
    table_ = nullptr;
    if (closed != 0) {
      if (!failed_) error_ = CannotWrite(dir_ + "/frames.tsv", cause);
      failed_ = true;
      RemoveOwnFile(dir_ + "/frames.tsv");
    }
  }
  if (failed_) error = error_;
  return !failed_;
}

void FrameWriter::Discard() {
  Stop();
  if (table_) std::fclose(table_);
  table_ = nullptr;
  RemoveOwnFile(dir_ + "/frames.tsv");
}
