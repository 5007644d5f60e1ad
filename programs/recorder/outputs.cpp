// Checking, making and finishing the recorder's outputs.
#include "programs/recorder/outputs.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "hosts/headless/headless_host.h"
#include "programs/recorder/span.h"
#include "tools/recorder/wav.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Whether an output file can be made at path as the write needs it: a file that exists must be
// writable (its folder need not be), a new one needs a folder that exists and can be written.
// Empty, or "cannot write PATH: cause".
std::string CheckOutputFile(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(platform::FsPath(path), ec);
  if (fs::is_directory(status)) return CannotWrite(path, EISDIR);
  if (fs::exists(status)) return platform::CanWrite(path, false) ? std::string() : CannotWrite(path, errno);
  const fs::path parent = platform::FsPath(path).parent_path();
  const fs::path folder = parent.empty() ? fs::path(".") : parent;
  if (!fs::is_directory(folder, ec)) return CannotWrite(path, fs::exists(folder, ec) ? ENOTDIR : ENOENT);
  if (!platform::CanWrite(platform::Utf8Path(folder), true)) return CannotWrite(path, errno);
  return {};
}

// The folders that making dir would create, innermost first (empty when it exists); false and
// "cannot write DIR: cause" when it cannot be made.
bool FoldersToMake(const std::string& dir, std::vector<fs::path>& made, std::string& error) {
  std::error_code ec;
  fs::path at = fs::absolute(platform::FsPath(dir), ec);
  while (!at.empty() && !fs::exists(at, ec)) {
    made.push_back(at);
    if (at == at.parent_path()) break;
    at = at.parent_path();
  }
  if (!fs::is_directory(at, ec)) {
    error = CannotWrite(dir, fs::exists(at, ec) ? ENOTDIR : ENOENT);
    return false;
  }
  if (!platform::CanWrite(platform::Utf8Path(at), true)) {
    error = CannotWrite(dir, errno);
    return false;
  }
  return true;
}

// Which file a path names: the file itself where it exists (links followed), else the path with
// "." and ".." and the links of the folders that exist resolved.
struct FileIdentity {
  bool exists = false;
  platform::FileKey key;
  fs::path resolved;
};

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity id;
  id.exists = platform::KeyOfFile(path, id.key);
  std::error_code ec;
  const fs::path absolute = fs::absolute(platform::FsPath(path), ec).lexically_normal();
  id.resolved = fs::weakly_canonical(absolute, ec);
  if (ec) id.resolved = absolute;
  return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists) return a.key == b.key;
  return !a.exists && !b.exists && a.resolved == b.resolved;
}

// The file that takes every write: several outputs may go there.
bool IsNullDevice(const FileIdentity& id) {
  static const FileIdentity kNull = IdentityOf(platform::NullDevice());
  return SameFile(id, kNull);
}

// An output as the command line names it.
struct NamedOutput {
  const char* option;
  std::string path;
};

// Every file and folder that the options write, by the option that names it.
std::vector<NamedOutput> OutputsOf(const RecorderOptions& o) {
  std::vector<NamedOutput> named;
  if (!o.video.path.empty()) named.push_back({"--video", o.video.path});
  if (!o.textFile.empty()) named.push_back({"--text", o.textFile});
  if (!o.audioFile.empty()) named.push_back({"--audio", o.audioFile});
  if (!o.framesDir.empty()) {
    named.push_back({"--frames", o.framesDir});
    named.push_back({"--frames", o.framesDir + "/frames.tsv"});
  }
  return named;
}

}  // namespace

std::string CheckOutputs(const RecorderOptions& o, const std::string& modulePath) {
  // Which file each output is, before whether it can be written: two names of one file may
  // both be writable.
  const std::vector<NamedOutput> named = OutputsOf(o);
  std::vector<FileIdentity> ids;
  for (const NamedOutput& output : named) ids.push_back(IdentityOf(output.path));
  const FileIdentity module = IdentityOf(modulePath);
  for (size_t i = 0; i < named.size(); ++i) {
    if (module.exists && SameFile(ids[i], module) && !IsNullDevice(module))
      return std::string(named[i].option) + " " + named[i].path +
             ": that is the music module; an output cannot overwrite it";
    for (size_t j = 0; j < i; ++j)
      if (std::string_view(named[i].option) != named[j].option && SameFile(ids[i], ids[j]) && !IsNullDevice(ids[i]))
        return std::string(named[i].option) + " " + named[i].path + ": the same file as " + named[j].option + " " +
               named[j].path + "; each output needs a file of its own";
  }
  // Every path, so that a bad one leaves nothing behind.
  std::string error;
  for (const std::string* path : {&o.video.path, &o.textFile, &o.audioFile}) {
    if (path->empty()) continue;
    error = CheckOutputFile(*path);
    if (!error.empty()) return error;
  }
  std::vector<fs::path> folders;
  if (!o.framesDir.empty() && !FoldersToMake(o.framesDir, folders, error)) return error;
  return {};
}

bool AnOutputIsStandardOutput(const RecorderOptions& o) {
  FileIdentity standardOutput;
  standardOutput.exists = platform::KeyOfStandardOutput(standardOutput.key);
  if (!standardOutput.exists) return false;
  if (IsNullDevice(standardOutput)) return false;
  for (const std::string* path : {&o.video.path, &o.textFile, &o.audioFile})
    if (!path->empty() && SameFile(IdentityOf(*path), standardOutput)) return true;
  return false;
}

bool Outputs::Open(const RecorderOptions& o, std::string& error) {
  span = o.span;
  if (!o.framesDir.empty() && !FoldersToMake(o.framesDir, framesFolders, error)) return false;
  if (!o.video.path.empty()) {
    // The video holds the span too, its frames and sound cut on the same instants.
    VideoSettings settings = o.video;
    settings.fromNs = o.span.fromNs;
    settings.toNs = o.span.toNs;
    video = VideoFile::Open(settings, error);
    if (!video) return false;
    video->ShowProgress(isatty(2) != 0);
  }
  bool made = true;
  if (!o.framesDir.empty()) {
    frames = std::make_unique<FrameWriter>(o.framesDir);
    made = frames->Open(error);
  }
  if (made && !o.textFile.empty()) made = text.Open(o.textFile, error);
  if (made && !o.audioFile.empty()) made = audio.Open(o.audioFile, error);
  if (!made) Discard();
  return made;
}

void Outputs::Discard() {
  video.reset();  // an unfinished video removes itself
  if (frames) frames->Discard();
  frames.reset();
  std::error_code ec;
  for (const fs::path& folder : framesFolders) fs::remove(folder, ec);  // each only when empty
  text.Discard();
  audio.Discard();
}

std::vector<std::string> Outputs::Finish(HeadlessHost& host) {
  std::vector<std::string> failures;
  std::string error;
  if (frames && !frames->Finish(error)) failures.push_back(error);
  if (!text.Close(error)) failures.push_back(error);
  if (video && !video->Finish(host, error)) failures.push_back(error);
  if (audio.IsOpen()) {
    AudioFormat format = host.Format();
    std::vector<uint8_t> none;
    if (!host.AudioOpened()) format = AudioFormat{44100, 2, 16};
    const std::vector<uint8_t>& played = host.AudioOpened() ? host.AudioBytes() : none;
    if (span.fromNs > 0 || span.Ends()) {
      // The sample frames that begin in the span, of those that were played.
      const size_t frameBytes = size_t(format.channels * (format.bits / 8));
      const int64_t count = int64_t(played.size() / frameBytes);
      const int64_t first = std::min(count, FirstSampleAt(span.fromNs, host.AudioOpenedAtNs(), format.rate));
      const int64_t end = std::clamp(FirstSampleAt(span.toNs, host.AudioOpenedAtNs(), format.rate), first, count);
      WriteWav(audio, format,
               std::vector<uint8_t>(played.begin() + first * int64_t(frameBytes),
                                    played.begin() + end * int64_t(frameBytes)));
    } else {
      WriteWav(audio, format, played);
    }
    if (!audio.Close(error)) failures.push_back(error);
  }
  return failures;
}
