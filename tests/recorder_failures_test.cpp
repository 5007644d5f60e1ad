// The recorder when its outputs cannot be written or it is interrupted: one line that names the
// file and the cause, the right exit code, and no file left that looks complete but is not.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "assets/pictures.h"
#include "tests/testing.h"
#include "tests/video_testing.h"

namespace fs = std::filesystem;

namespace {

// A text as one word of a shell command.
std::string ShellWord(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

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
      {"--frames " + fr + " --text /nonexistent/t.jsonl",
       "cannot write /nonexistent/t.jsonl: No such file or directory"},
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
      {"--scene Nowhere", "CreditsScene"},
      {"--scene setupscreen", "SetupScreen"},
      {"--fail PlayerFly=3", "PlayerLoad"},
      {"--fail PlayerLoad=", "DeviceDetect"},
      {"--fail PlayerLoad", "TimerOpen"},
      {"--fail =3", "PlayerStart"},
      {"--fail PlayerLoad=22", "PlayerInit"},
      {"--fail PlayerLoad=-1", "PlayerInit"},
      {"--nonsense", "--export-pictures"},
      {"--frames", "--frames DIR"},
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
                             " 2>/dev/null || echo 0) -lt 300000 ]; do sleep 0.05; n=$((n+1)); done; kill -" + signal +
                             " $pid; wait $pid";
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
      {"HUP", "hung-up.mkv", 129},  // a closed terminal ends the run as SIGTERM does
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = dir + "/" + c.file;
    const RecorderRun run = Interrupt(file, c.signal, dir + "/err");
    EXPECT_EQ(run.exitCode, c.exitCode);
    ASSERT_EQ(Lines(run.err), 1u) << run.err;
    const std::string prefix = std::string("voranthe-record: interrupted by SIG") + c.signal +
                               ": the captures end with frame ";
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

// Every entry under dir (links not followed) by its path inside it, with its bytes or, for a
// link, where it points.
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (entry.is_symlink()) tree[name] = "-> " + fs::read_symlink(entry.path()).string();
    else tree[name] = entry.is_regular_file() ? Slurp(entry.path()) : "(folder)";
  }
  return tree;
}

TEST(RecorderFailures, AnOutputThatIsTheModuleOrAnotherOutputIsRefusedBeforeAnythingIsOpened) {
  const std::string dir = TempDir("recorder-same-file");
  fs::create_directories(dir + "/sub");
  fs::copy_file(ModulePath(), dir + "/m.s3m");
  fs::copy_file(ModulePath(), dir + "/voranthe.s3m");  // the default module, found in the current folder
  fs::create_symlink("m.s3m", dir + "/link.s3m");
  { std::ofstream(dir + "/y.jsonl") << "kept\n"; }
  fs::create_symlink("y.jsonl", dir + "/y-link");
  const std::map<std::string, std::string> before = Tree(dir);
  const std::string module = ": that is the music module; an output cannot overwrite it\n";
  const std::string own = "; each output needs a file of its own\n";
  struct Case {
    const char* args;
    std::string line;  // after "voranthe-record: "
  } cases[] = {
      {"--module m.s3m --audio m.s3m", "--audio m.s3m" + module},
      {"--module m.s3m --text sub/../m.s3m", "--text sub/../m.s3m" + module},
      {"--module link.s3m --audio ./m.s3m", "--audio ./m.s3m" + module},
      {"--module m.s3m --video link.s3m", "--video link.s3m" + module},
      {"--audio voranthe.s3m", "--audio voranthe.s3m" + module},
      {"--text ./sub/../voranthe.s3m", "--text ./sub/../voranthe.s3m" + module},
      {"--video same.mkv --audio same.mkv", "--audio same.mkv: the same file as --video same.mkv" + own},
      {"--text x --audio ./x", "--audio ./x: the same file as --text x" + own},
      {"--text sub/../x --audio x", "--audio x: the same file as --text sub/../x" + own},
      {"--text y.jsonl --audio y-link", "--audio y-link: the same file as --text y.jsonl" + own},
      {"--frames f --audio f", "--frames f: the same file as --audio f" + own},
      {"--frames f --text f/frames.tsv", "--frames f/frames.tsv: the same file as --text f/frames.tsv" + own},
  };
  for (const Case& c : cases) {
    const RecorderRun run = RunRecorder(c.args, dir);
    EXPECT_EQ(run.exitCode, 2) << c.args;
    EXPECT_EQ(run.err, "voranthe-record: " + c.line) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_TRUE(Tree(dir) == before) << c.args << ": a file was made or changed";
  }
  // The null device takes any number of outputs, and the module may be read from a link to it.
  const RecorderRun run = RunRecorder("--keys '^C' --text /dev/null --audio /dev/null --module link.s3m", dir);
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_EQ(run.err, "");
  fs::remove_all(dir);
}

TEST(RecorderFailures, AnOutputOnStandardOutputGetsItAlone) {
  const std::string dir = TempDir("recorder-stdout");
  struct Case {
    const char* name;
    std::string args;
  } cases[] = {
      {"the sound", "--audio /dev/stdout"},
      {"the text screen", "--text /dev/stdout"},
      {"the text screen through a link of its own", "--text " + dir + "/to-stdout"},
  };
  fs::create_symlink("/proc/self/fd/1", dir + "/to-stdout");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shell shell = Sh("cd " + Quote(VORANTHE_BUILD_DIR) + " && " + Quote(RecorderPath()) + " " + c.args + " >" +
                           Quote(dir + "/out") + " 2>" + Quote(dir + "/err"));
    EXPECT_EQ(shell.code, 0);
    const std::string out = Slurp(dir + "/out"), err = Slurp(dir + "/err");
    // The final screen went to standard error, and standard output holds the output alone.
    EXPECT_NE(err.find("THANK YOU FOR WATCHING THE VORANTHE"), std::string::npos) << err;
    if (c.args.find("--audio") != std::string::npos) {
      ASSERT_GT(out.size(), 44u);
      EXPECT_EQ(out.substr(0, 4), "RIFF");
      EXPECT_EQ(out.substr(8, 4), "WAVE");
    } else {
      ASSERT_FALSE(out.empty());
      std::istringstream lines(out);
      for (std::string line; std::getline(lines, line);) ASSERT_EQ(line.rfind("{\"frame\":", 0), 0u) << line;
    }
  }
  fs::remove_all(dir);
}

TEST(RecorderFailures, AFailedWriteRemovesOnlyAFileThatTheRunMade) {
  const std::string dir = TempDir("recorder-own-files");
  fs::create_symlink("/proc/self/fd/1", dir + "/to-stdout");
  struct Case {
    const char* name;
    std::string output;  // the --text file
    bool left;           // whether a file is left under its name
  } cases[] = {
      {"a new file", dir + "/new.jsonl", false},
      {"a file that was there", dir + "/old.jsonl", true},
      {"a link to standard output", dir + "/to-stdout", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    { std::ofstream(dir + "/old.jsonl") << "an earlier run\n"; }
    // Files of at most one block: the first text line does not fit (the signal that the limit
    // sends is ignored, so the write fails instead).
    const std::string script = "trap '' XFSZ; ulimit -f 1; exec " + Quote(RecorderPath()) + " --keys '^C' --text " +
                               Quote(c.output) + " >" + Quote(dir + "/stdout") + " 2>" + Quote(dir + "/err");
    const Shell shell = Sh("cd " + Quote(VORANTHE_BUILD_DIR) + " && sh -c " + ShellWord(script));
    EXPECT_EQ(shell.code, 1);
    EXPECT_EQ(Slurp(dir + "/err"), "voranthe-record: cannot write " + c.output + ": File too large\n");
    EXPECT_EQ(fs::exists(fs::symlink_status(c.output)), c.left);
    EXPECT_TRUE(fs::is_regular_file(dir + "/stdout"));
  }
  EXPECT_TRUE(fs::is_symlink(dir + "/to-stdout"));
  fs::remove_all(dir);
}

// Whether commands can run here as the user nobody (root, with setpriv) under limits (prlimit).
bool CanRunAsNobody() {
  return geteuid() == 0 && Sh("setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null").code == 0 &&
         HaveTool("prlimit");
}

// Runs a shell script as the user nobody in the build folder; its exit code.
int AsNobody(const std::string& script) {
  return Sh("cd " + Quote(VORANTHE_BUILD_DIR) + " && setpriv --reuid=65534 --regid=65534 --clear-groups sh -c " +
            ShellWord(script))
      .code;
}

TEST(RecorderFailures, AnOutputIsCheckedForWhatItsWriteNeeds) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root and setpriv to run as another user";
  const std::string dir = TempDir("recorder-permissions");
  ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  // A folder that nobody cannot write, holding a file of nobody's own and one of root's.
  const std::string folder = dir + "/folder";
  fs::create_directories(folder);
  { std::ofstream(folder + "/own.jsonl") << "old\n"; }
  { std::ofstream(folder + "/root.jsonl") << "old\n"; }
  ASSERT_EQ(chown((folder + "/own.jsonl").c_str(), 65534, 65534), 0);
  struct Case {
    const char* file;
    int exitCode;
    const char* err;
  } cases[] = {
      {"own.jsonl", 255, ""},  // the run's own end: Ctrl+Break at the setup screen
      {"root.jsonl", 2, ": Permission denied\n"},
      {"new.jsonl", 2, ": Permission denied\n"},
  };
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.file;
    const int code = AsNobody(Quote(RecorderPath()) + " --keys '^C' --text " + Quote(path) + " >/dev/null 2>" +
                              Quote(dir + "/err.txt"));
    EXPECT_EQ(code, c.exitCode) << c.file;
    const std::string err = Slurp(dir + "/err.txt");
    EXPECT_EQ(err, *c.err ? "voranthe-record: cannot write " + path + c.err : "") << c.file;
  }
  EXPECT_EQ(Slurp(folder + "/own.jsonl").rfind("{\"frame\":", 0), 0u);
  EXPECT_EQ(Slurp(folder + "/root.jsonl"), "old\n");
  EXPECT_FALSE(fs::exists(folder + "/new.jsonl"));
  fs::remove_all(dir);
}

TEST(RecorderFailures, FramesAreWrittenWhenNoThreadCanBeStarted) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root and setpriv to run as another user";
  const std::string dir = TempDir("recorder-threads");
  ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  for (const char* run : {"plain", "one-process"}) {
    fs::create_directories(dir + "/" + run);
    ASSERT_EQ(chown((dir + "/" + run).c_str(), 65534, 65534), 0);
  }
  // The leak check at exit would need a thread of its own.
  const std::string run = "ASAN_OPTIONS=detect_leaks=0 exec ";
  const std::string recorder = Quote(RecorderPath()) + " --keys '^C' --frames ";
  EXPECT_EQ(AsNobody(run + recorder + Quote(dir + "/plain/f") + " >/dev/null 2>" + Quote(dir + "/plain.err")), 255);
  // One process for the user: the recorder itself, and no thread beside it.
  EXPECT_EQ(AsNobody(run + "prlimit --nproc=1 " + recorder + Quote(dir + "/one-process/f") + " >/dev/null 2>" +
                     Quote(dir + "/one-process.err")),
            255);
  EXPECT_EQ(Slurp(dir + "/plain.err"), "");
  EXPECT_EQ(Slurp(dir + "/one-process.err"), "");
  const std::map<std::string, std::string> plain = Tree(dir + "/plain/f");
  EXPECT_GT(plain.size(), 10u);
  EXPECT_TRUE(Tree(dir + "/one-process/f") == plain) << "the frames differ";
  fs::remove_all(dir);
}

TEST(RecorderFailures, AFullDiskUnderSeveralOutputsNamesEachOneRemoved) {
  if (!CanMountTmpfs()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
  const std::string dir = TempDir("recorder-full-several");
  const std::string copy = dir + "/disk", mnt = copy + ".mnt";
  const RecorderRun run = RunOnSmallDisk("--text MNT/text.jsonl --audio MNT/card.wav --frames MNT/frames", 1024, copy);
  ASSERT_NE(run.exitCode, 99) << "the tmpfs was not mounted";
  EXPECT_EQ(run.exitCode, 1);
  // One line for each output that failed, each naming the file that is gone.
  std::istringstream lines(run.err);
  std::set<std::string> named;
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = "voranthe-record: cannot write " + mnt + "/";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const size_t colon = line.find(':', prefix.size());
    ASSERT_NE(colon, std::string::npos) << line;
    EXPECT_EQ(line.substr(colon), ": No space left on device") << line;
    const std::string file = line.substr(prefix.size(), colon - prefix.size());
    named.insert(file.substr(0, file.find('/')));
    EXPECT_FALSE(fs::exists(copy + "/" + file)) << file << " is named but left";
  }
  // The frames fill the disk; the sound, written after them, finds it full too (the text is
  // named as well when its last lines do not fit, else it is whole).
  EXPECT_TRUE(named.count("frames") && named.count("card.wav")) << run.err;
  if (!named.count("text.jsonl")) {
    EXPECT_TRUE(fs::exists(copy + "/text.jsonl"));
  }
  fs::remove_all(dir);
}

TEST(RecorderFailures, AReusedFramesFolderHoldsOnlyTheFramesItsTableLists) {
  const std::string dir = TempDir("recorder-reused-frames");
  const std::string frames = dir + "/frames";
  fs::create_directories(frames);
  // An earlier, longer run's frames, and files that are not the recorder's.
  const std::set<std::string> earlier = {"000001.png", "999999.png", "1234567.png"};
  const std::set<std::string> others = {"12345.png", "keep.png", "000001.png.txt", "notes.txt", "00000a.png"};
  for (const std::string& name : earlier) std::ofstream(frames + "/" + name) << "earlier";
  for (const std::string& name : others) std::ofstream(frames + "/" + name) << "mine";
  const RecorderRun run = RunRecorder("--keys '^C' --frames " + Quote(frames));
  EXPECT_EQ(run.exitCode, 255) << run.err;
  std::set<std::string> listed = {"frames.tsv"};
  for (const FrameRow& row : FrameTable(frames)) listed.insert(fs::path(PngPath(frames, row.frame)).filename());
  EXPECT_GT(listed.size(), 10u);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(frames)) left.insert(entry.path().filename());
  std::set<std::string> expected = listed;
  expected.insert(others.begin(), others.end());
  EXPECT_EQ(left, expected);
  for (const std::string& name : others) EXPECT_EQ(Slurp(frames + "/" + name), "mine") << name;
  fs::remove_all(dir);
}

TEST(RecorderFailures, EmptySignedOrPaddedValuesAreRefusedWithOneLine) {
  struct Case {
    const char* args;
    const char* line;  // after "voranthe-record: "
  } cases[] = {
      {"--video=", "--video needs a non-empty value (--video FILE)"},
      {"--audio ''", "--audio needs a non-empty value (--audio FILE)"},
      {"--text ''", "--text needs a non-empty value (--text FILE)"},
      {"--frames ''", "--frames needs a non-empty value (--frames DIR)"},
      {"--module=", "--module needs a non-empty value (--module FILE)"},
      {"--scene=", "--scene needs a non-empty value (--scene NAME)"},
      {"--heap ' 5'", "--heap takes a number of bytes up to 4294967296, in digits alone"},
      {"--heap +5", "--heap takes a number of bytes up to 4294967296, in digits alone"},
      {"--heap 18446744073709551617", "--heap takes a number of bytes up to 4294967296, in digits alone"},
      {"--video a.mkv --video-size ' 640x480'", "--video-size: ' 640x480' is not WIDTHxHEIGHT (for example 1280x960)"},
      {"--video a.mkv --video-size 640x+480", "--video-size: '640x+480' is not WIDTHxHEIGHT (for example 1280x960)"},
      {"--video a.mkv --video-size 4294967296x3221225472",
       "--video-size: 4294967296x3221225472 is outside 320x240 to 7680x4320"},
  };
  for (const Case& c : cases) {
    const RecorderRun run = RunRecorder(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args;
    EXPECT_EQ(run.err, std::string("voranthe-record: ") + c.line + "\n") << c.args;
    EXPECT_EQ(run.out, "") << c.args;
  }
  // The kit error code of --fail likewise.
  for (const char* fail : {"PlayerLoad=+3", "PlayerLoad= 3", "PlayerLoad=3 ", "PlayerLoad=99999999999999999999"}) {
    const RecorderRun run = RunRecorder(std::string("--fail '") + fail + "'");
    EXPECT_EQ(run.exitCode, 2) << fail;
    EXPECT_EQ(run.err.rfind("voranthe-record: --fail takes KITOP=CODE", 0), 0u) << fail << ": " << run.err;
    EXPECT_EQ(Lines(run.err), 1u) << fail;
  }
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
      const int status = InterruptAfter({"--module", ModulePath(), "--video", file, "--video-size", "640x480"}, err,
                                        ms);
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
