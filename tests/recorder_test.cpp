// The recorder as a user runs it: which options change the captures and which do not.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "driver/scene_names.h"
#include "programs/recorder/options.h"
#include "tests/testing.h"

namespace {

// Every file under a directory by its path inside it, with its bytes.
std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> files;
  // Directories themselves are skipped, so an empty folder leaves no trace in the map. Keys are
  // relative to dir, as in "frames/frames.tsv", which lets runs captured into different folders be
  // compared key by key.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[std::filesystem::relative(entry.path(), dir).string()] = Slurp(entry.path());
  return files;
}

// The captures of one whole run into dir: frames, text, sound, and the final screen.
struct Captures {
  RecorderRun run;
  std::map<std::string, std::string> files;
};

Captures Capture(const std::string& dir, const std::string& extra) {
  std::filesystem::create_directories(dir + "/out");
  // The opening quote is part of this string and its closing quote follows each file name below,
  // so every path stays one argument even when dir holds spaces.
  const std::string out = "'" + dir + "/out";
  Captures c;
  c.run = RunRecorder("--frames " + out + "/frames' --text " + out + "/text.jsonl' --audio " + out + "/card.wav' " +
                      extra);
  // Read only after the recorder has returned, and only from out: whatever extra makes the
  // recorder write elsewhere stays out of the comparison.
  c.files = Files(dir + "/out");
  return c;
}

TEST(RecorderCaptures, OptionsThatOnlyReportOrExportChangeNoCapture) {
  const std::string dir = TempDir("recorder-same");
  const Captures plain = Capture(dir + "/plain", "");
  ASSERT_EQ(plain.run.exitCode, 0) << plain.run.err;
  // Guards the comparisons below, which would prove little if the plain run had captured next to
  // nothing.
  ASSERT_GT(plain.files.size(), 5000u);
  EXPECT_NE(plain.run.out.find("THANK YOU FOR WATCHING THE VORANTHE"), std::string::npos);
  struct Case {
    const char* name;
    // A string rather than a char pointer, because the video case builds its text from dir. That
    // video goes to dir itself, outside the out folder that Capture reads, so it does not count as
    // an extra file.
    std::string extra;
  } cases[] = {
      {"the timeline and the statistics", "--timeline --stats"},
      {"a video of the run", "--video '" + dir + "/demo.mkv' --video-size 320x240"},
      {"the default keys and heap named", "--keys 6 --heap 409600"},
      {"values after an equals sign", "--keys=6 --heap=409600 --timeline"},
      {"the module named", "--module=voranthe.s3m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Captures other = Capture(dir + "/other", c.extra);
    EXPECT_EQ(other.run.exitCode, 0) << other.run.err;
    EXPECT_EQ(other.run.out, plain.run.out);
    // Equal counts, together with finding each plain file by name below, mean that both runs wrote
    // exactly the same set of files.
    ASSERT_EQ(other.files.size(), plain.files.size());
    for (const auto& [name, bytes] : plain.files) {
      const auto it = other.files.find(name);
      ASSERT_NE(it, other.files.end()) << name;
      // Compared inside ASSERT_TRUE, so a mismatch prints the file's name and not the bytes of
      // both files.
      ASSERT_TRUE(it->second == bytes) << name << " differs";
    }
    // The next case captures into the same folder, and a file left over from this one would be
    // counted as its own.
    std::filesystem::remove_all(dir + "/other");
  }
  // Every procedure that shows a frame can be chosen with --scene, and nothing else.
  std::set<std::string> seen;
  {
    std::istringstream table(plain.files.at("frames/frames.tsv"));
    std::string line;
    // Drops the heading line, which would otherwise add its third word to the scenes.
    std::getline(table, line);
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string frame, ms, scene;
      fields >> frame >> ms >> scene;
      seen.insert(scene);
    }
  }
  EXPECT_EQ(seen, std::set<std::string>(CaptureSceneNames().begin(), CaptureSceneNames().end()));
  // A different key script does change them: the comparison sees what it should.
  const Captures otherCard = Capture(dir + "/card", "--keys 1332");
  EXPECT_NE(otherCard.files, plain.files);
  std::filesystem::remove_all(dir);
}

TEST(RecorderOptions, FailNamesEveryOperationThatTheKitChecks) {
  // The operations that the kit's code enters by name, against the names --fail accepts.
  std::set<std::string> entered;
  // The first argument is whatever precedes the first comma, and group 1 is the quoted name after
  // it. \s* also spans a line break, so a call wrapped after the comma still matches.
  const std::regex call("EnterKitOperation\\([^,]*,\\s*\"(\\w+)\"");
  for (const char* folder : {"runtime", "sound"})
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VORANTHE_SOURCE_DIR) + "/" + folder)) {
      const std::string text = Slurp(entry.path());
      // The iterators point into text, which therefore has to be a named string that outlives the
      // loop. A default-constructed iterator marks the end.
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) entered.insert((*it)[1]);
    }
  ASSERT_GT(entered.size(), 10u);
  // Equality of sets checks both directions: a name entered but not accepted fails, and so does
  // one accepted but never entered.
  EXPECT_EQ(entered, std::set<std::string>(kKitOperationNames.begin(), kKitOperationNames.end()));
}

TEST(RecorderOptions, HelpDescribesEveryOptionAndVersionIsTheProjects) {
  const RecorderRun help = RunRecorder("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  for (const char* option :
       {"--keys STR", "--frames DIR", "--scene NAME", "--from WHEN", "--to WHEN", "--text FILE", "--audio FILE",
        "--timeline", "--stats", "--no-audio-device", "--heap BYTES", "--fail KITOP=CODE", "--module FILE",
        "--export-pictures DIR", "--video FILE", "--video-size WIDTHxHEIGHT", "--lossless", "--help", "--version"})
    EXPECT_NE(help.out.find(std::string("\n  ") + option + "  "), std::string::npos) << option;
  EXPECT_EQ(RunRecorder("-h").out, help.out);
  // The version from the project's own.
  std::smatch version;
  const std::string project = Slurp(std::string(VORANTHE_SOURCE_DIR) + "/CMakeLists.txt");
  // version keeps iterators into project, so project must stay alive and unchanged until
  // version[1] is read below.
  ASSERT_TRUE(std::regex_search(project, version, std::regex("project\\(voranthe VERSION ([0-9.]+)")));
  const RecorderRun shown = RunRecorder("--version");
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_EQ(shown.out, "voranthe-record " + version[1].str() + "\n");
}

TEST(RecorderOptions, ValuesComeAfterASpaceOrAnEqualsSign) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
  } cases[] = {
      {{"--keys", "1332", "--heap=1000", "--scene=CreditsScene", "--fail", "PlayerLoad=3"}, true},
      {{"--video=a.mkv", "--video-size=640x480", "--lossless"}, true},
      {{"--keys="}, true},  // no keys at all
      {{"--lossless=1"}, false},
      {{"--heap"}, false},
      {{"--heap=12k"}, false},
      {{"--video-size", "640x480"}, false},  // without --video
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"voranthe-record"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RecorderOptions options;
    std::string error;
    // argv has no null after its last element, so the count alone tells the parser where to stop:
    // for "--heap" without a value it is 2.
    EXPECT_EQ(ParseRecorderOptions(int(argv.size()), argv.data(), options, error), c.ok) << c.args[0] << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(error, "");
  }
  RecorderOptions options;
  std::string error;
  const char* argv[] = {"voranthe-record", "--keys", "1332", "--heap=1000", "--fail", "PlayerLoad=3", "--module=x.s3m"};
  ASSERT_TRUE(ParseRecorderOptions(7, argv, options, error)) << error;
  EXPECT_EQ(options.keys, "1332");
  EXPECT_EQ(options.heapBytes, 1000u);
  // at() throws when the name is absent, so a fault that was not stored fails the test instead of
  // reading as 0.
  EXPECT_EQ(options.faults.at("PlayerLoad"), 3);
  EXPECT_EQ(options.moduleFile, "x.s3m");
}

}  // namespace
