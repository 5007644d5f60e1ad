// The recorder when its outputs cannot be written or it is interrupted: one line that names the
// file and the cause, the right exit code, and no file left that looks complete but is not.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "assets/pictures.h"
#include "tests/testing.h"
#include "tests/video_testing.h"

namespace fs = std::filesystem;

namespace {

// Whether a private mount namespace with a small tmpfs can be made here (root on Linux).
bool CanMountTmpfs() {
  return Sh("unshare -m sh -c 'd=$(mktemp -d) && mount -t tmpfs -o size=64k tmpfs \"$d\"' 2>/dev/null").code == 0;
}

// Runs the recorder with args in a mount namespace of its own where MNT is a tmpfs of kib KiB,
// then copies what it left there into copy. Its exit code and standard error.
RecorderRun RunOnSmallDisk(const std::string& args, int kib, const std::string& copy) {
  const std::string mnt = copy + ".mnt";
  fs::create_directories(mnt);
  std::string command = args;
  for (size_t at; (at = command.find("MNT")) != std::string::npos;) command.replace(at, 3, mnt);
  const std::string script = "mount -t tmpfs -o size=" + std::to_string(kib) + "k tmpfs " + Quote(mnt) +
                             " || exit 99; " + Quote(RecorderPath()) + " " + command + " >" + Quote(copy + ".out") +
                             " 2>" + Quote(copy + ".err") + "; code=$?; cp -a " + Quote(mnt) + " " + Quote(copy) +
                             "; exit $code";
  const Shell shell = Sh("cd " + Quote(VORANTHE_BUILD_DIR) + " && unshare -m sh -c " + Quote(script));
  return {shell.code, Slurp(copy + ".out"), Slurp(copy + ".err")};
}

TEST(RecorderFailures, AWriteOntoAFullDeviceEndsTheRunWithOneLine) {
  struct Case {
    const char* args;
    const char* line;
  } cases[] = {
      {"--audio /dev/full", "voranthe-record: cannot write /dev/full: No space left on device\n"},
      {"--text /dev/full", "voranthe-record: cannot write /dev/full: No space left on device\n"},
      {"--keys '^C' --text /dev/full", "voranthe-record: cannot write /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    const RecorderRun run = RunRecorder(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.args;
    EXPECT_EQ(run.err, c.line) << c.args;
  }
}

TEST(RecorderFailures, AFullDiskLeavesOnlyCompleteFiles) {
  if (!CanMountTmpfs()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
  const std::string dir = TempDir("recorder-full-disk");
  // Sizes that the run outgrows part of the way through.
  struct Case {
    const char* name;
    std::string args;
    int kib;
    const char* file;  // under MNT: the file that must not be left
  } cases[] = {
      {"frames", "--frames MNT/frames", 1024, ""},
      {"text", "--text MNT/text.jsonl", 16, "text.jsonl"},
      {"audio", "--audio MNT/card.wav", 1024, "card.wav"},
      {"video", "--video MNT/demo.mkv --video-size 320x240", 1024, "demo.mkv"},
      {"pictures", "--export-pictures MNT/pictures", 64, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = dir + "/" + c.name;
    const RecorderRun run = RunOnSmallDisk(c.args, c.kib, copy);
    ASSERT_NE(run.exitCode, 99) << "the tmpfs was not mounted";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("voranthe-record: cannot write " + copy + ".mnt/", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(": No space left on device\n"), std::string::npos) << run.err;
    if (*c.file) {
      EXPECT_FALSE(fs::exists(copy + "/" + c.file));
    }
  }
  // The frame table lists complete PNGs, and there is no PNG that it does not list.
  const std::vector<FrameRow> rows = FrameTable(dir + "/frames/frames");
  EXPECT_GT(rows.size(), 10u);
  std::set<std::string> listed;
  for (const FrameRow& row : rows) {
    Png png;
    EXPECT_TRUE(ReadPng(PngPath(dir + "/frames/frames", row.frame), png)) << row.frame;
    EXPECT_EQ(png.width, row.width) << row.frame;
    listed.insert(fs::path(PngPath(dir + "/frames/frames", row.frame)).filename().string());
  }
  for (const auto& entry : fs::directory_iterator(dir + "/frames/frames"))
    if (entry.path().extension() == ".png") {
      EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
    }
  // Every picture left is whole.
  size_t whole = 0;
  for (const EmbeddedPicture* picture : kEmbeddedPictures) {
    const std::string path = dir + "/pictures/pictures/" + picture->name + ".pcx";
    if (!fs::exists(path)) continue;
    EXPECT_EQ(fs::file_size(path), picture->length) << path;
    ++whole;
  }
  EXPECT_LT(whole, std::size(kEmbeddedPictures));
  fs::remove_all(dir);
}

TEST(RecorderFailures, OutputPathsAreCheckedBeforeTheRunAndLeaveNothing) {
  const std::string dir = TempDir("recorder-paths");
  fs::create_directories(dir + "/folder");
  const std::string fr = dir + "/fr";
  struct Case {
    std::string args;
    std::string line;
  } cases[] = {
      {"--audio " + dir + "/missing/card.wav", "cannot write " + dir + "/missing/card.wav: No such file or directory"},
      {"--text " + dir + "/missing/t.jsonl", "cannot write " + dir + "/missing/t.jsonl: No such file or directory"},
      {"--audio " + dir + "/folder", "cannot write " + dir + "/folder: Is a directory"},
      {"--frames " + fr + " --text /nonexistent/t.jsonl", "cannot write /nonexistent/t.jsonl: No such file or directory"},
      {"--frames " + fr + " --audio /nonexistent/a.wav", "cannot write /nonexistent/a.wav: No such file or directory"},
      {"--frames " + fr + "/deeper --video /nonexistent/d.mp4",
       "cannot write /nonexistent/d.mp4: No such file or directory"},
      {"--frames /dev/null/frames", "cannot write /dev/null/frames: Not a directory"},
      {"--text " + dir + "/t.jsonl --audio " + dir + "/a.wav --frames " + fr + " --video " + dir +
           "/d.mkv --scene Nowhere",
       ""},
  };
  for (const Case& c : cases) {
    const RecorderRun run = RunRecorder(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args;
    EXPECT_EQ(Lines(run.err), 1u) << c.args << ": " << run.err;
    if (!c.line.empty()) {
      EXPECT_EQ(run.err, "voranthe-record: " + c.line + "\n");
    }
    EXPECT_EQ(run.out, "") << c.args;
    // Nothing was made.
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.path() != dir + "/folder") left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << c.args << ": " << (left.empty() ? "" : left[0]);
  }
  fs::remove_all(dir);
}

TEST(RecorderFailures, UnknownNamesAreRefusedWithTheValidOnes) {
  struct Case {
    const char* args;
    const char* named;  // one of the valid names that the message lists
  } cases[] = {
      {"--scene Nowhere", "CreditsScene"},      {"--scene setupscreen", "SetupScreen"},
      {"--fail PlayerFly=3", "PlayerLoad"},     {"--fail PlayerLoad=", "DeviceDetect"},
      {"--fail PlayerLoad", "TimerOpen"},       {"--fail =3", "PlayerStart"},
      {"--fail PlayerLoad=22", "PlayerInit"},   {"--fail PlayerLoad=-1", "PlayerInit"},
      {"--nonsense", "--export-pictures"},      {"--frames", "--frames DIR"},
      {"--stats=yes", "--stats"},
  };
  for (const Case& c : cases) {
    const RecorderRun run = RunRecorder(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args;
    EXPECT_EQ(Lines(run.err), 1u) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << c.args << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.args;
  }
}

// Interrupts a whole run to a video once its file has grown, by a bounded wait for that; the
// recorder's exit code and standard error.
RecorderRun Interrupt(const std::string& file, const std::string& signal, const std::string& err) {
  const std::string script = Quote(RecorderPath()) + " --video " + Quote(file) + " >/dev/null 2>" + Quote(err) +
                             " & pid=$!; n=0; while [ $n -lt 1200 ] && [ $(stat -c %s " + Quote(file) +
                             " 2>/dev/null || echo 0) -lt 300000 ]; do sleep 0.05; n=$((n+1)); done; kill -" +
                             signal + " $pid; wait $pid";
  const Shell shell = Sh("cd " + Quote(VORANTHE_BUILD_DIR) + " && sh -c " + Quote(script));
  return {shell.code, "", Slurp(err)};
}

TEST(RecorderFailures, AnInterruptedVideoIsFinishedUpToItsLastFrame) {
  const std::string dir = TempDir("recorder-interrupted");
  struct Case {
    const char* signal;
    const char* file;
    int exitCode;
  } cases[] = {
      {"INT", "demo.mp4", 130},
      {"TERM", "demo.mkv", 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = dir + "/" + c.file;
    const RecorderRun run = Interrupt(file, c.signal, dir + "/err");
    EXPECT_EQ(run.exitCode, c.exitCode);
    ASSERT_EQ(Lines(run.err), 1u) << run.err;
    const std::string prefix = std::string("voranthe-record: interrupted by SIG") + c.signal + ": the captures end with frame ";
    ASSERT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(file + " finished there"), std::string::npos) << run.err;
    const double frames = std::atof(run.err.c_str() + prefix.size());
    EXPECT_GT(frames, 10);
    // A whole file: every frame up to there, decoded without complaint.
    EXPECT_EQ(Number(Probe(file, "v"), "nb_read_frames"), frames);
    const Shell decode = Sh("ffmpeg -v error -i " + Quote(file) + " -f null - 2>&1");
    EXPECT_EQ(decode.code, 0);
    EXPECT_EQ(decode.out, "");
  }
  fs::remove_all(dir);
}

// Starts the recorder with SIGINT at its default action and standard error into err, sends it
// SIGINT after ms milliseconds and waits for it; its wait status.
int InterruptAfter(const std::vector<std::string>& args, const std::string& err, int ms) {
  std::vector<char*> argv;
  std::vector<std::string> all = {RecorderPath()};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (failed) return -1;
  usleep(useconds_t(ms) * 1000);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// SIGINT soon after the start, before the first frame or among the first ones: the video is
// either removed, and the line says so, or a whole file with the frames that the line counts;
// never a broken file said to be finished.
TEST(RecorderFailures, AVideoInterruptedAtTheStartIsRemovedOrWhole) {
  const std::string dir = TempDir("recorder-early");
  int removed = 0, whole = 0;
  // Later and later, in steps of 5 ms, until a signal comes after the first frames.
  for (const char* name : {"z.mkv", "z.mp4", "z.webm"}) {
    bool framed = false;
    for (int ms = 5; ms <= 3000 && !framed; ms += 5) {
      SCOPED_TRACE(std::string(name) + " after " + std::to_string(ms) + " ms");
      const std::string file = dir + "/" + name, err = dir + "/err";
      const int status =
          InterruptAfter({"--module", ModulePath(), "--video", file, "--video-size", "640x480"}, err, ms);
      const std::string line = Slurp(err);
      if (WIFSIGNALED(status)) {
        // Ended by the signal before it set its handler: before any file was made.
        EXPECT_EQ(WTERMSIG(status), SIGINT);
        EXPECT_EQ(line, "");
        EXPECT_FALSE(fs::exists(file));
        continue;
      }
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 130) << line;
      ASSERT_EQ(Lines(line), 1u) << line;
      if (line.find(file + " removed: it had no frame yet") != std::string::npos) {
        ++removed;
        EXPECT_FALSE(fs::exists(file));
        continue;
      }
      ++whole;
      framed = true;
      ASSERT_NE(line.find(file + " finished there"), std::string::npos) << line;
      const std::string prefix = "voranthe-record: interrupted by SIGINT: the captures end with frame ";
      ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
      EXPECT_EQ(Number(Probe(file, "v"), "nb_read_frames"), std::atof(line.c_str() + prefix.size()));
      const Shell decode = Sh("ffmpeg -v error -i " + Quote(file) + " -enc_time_base -1 -f null - 2>&1");
      EXPECT_EQ(decode.code, 0);
      EXPECT_EQ(decode.out, "");
      fs::remove(file);
    }
  }
  // Both were seen: between the signal's handler and the first frame lie the encoders' start.
  EXPECT_GT(removed, 0);
  EXPECT_EQ(whole, 3);
  RecordProperty("removed", removed);
  RecordProperty("whole", whole);
  fs::remove_all(dir);
}

}  // namespace
