// The recorder as a user runs it: which options change the captures and which do not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/testing.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every file under a directory by its path inside it, with its bytes.
std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> files;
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
  const std::string out = "'" + dir + "/out";
  Captures c;
  c.run = RunRecorder("--frames " + out + "/frames' --text " + out + "/text.jsonl' --audio " + out + "/card.wav' " +
                      extra);
  c.files = Files(dir + "/out");
  return c;
}

TEST(RecorderCaptures, OptionsThatOnlyReportOrExportChangeNoCapture) {
  const std::string dir = TempDir("recorder-same");
  const Captures plain = Capture(dir + "/plain", "");
  ASSERT_EQ(plain.run.exitCode, 0) << plain.run.err;
  ASSERT_GT(plain.files.size(), 5000u);
  EXPECT_NE(plain.run.out.find("THANK YOU FOR WATCHING THE VORANTHE"), std::string::npos);
  struct Case {
    const char* name;
    std::string extra;
  } cases[] = {
      {"the timeline and the statistics", "--timeline --stats"},
      {"a video of the run", "--video '" + dir + "/demo.mkv' --video-size 320x240"},
      {"the default keys and heap named", "--keys 6 --heap 409600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Captures other = Capture(dir + "/other", c.extra);
    EXPECT_EQ(other.run.exitCode, 0) << other.run.err;
    EXPECT_EQ(other.run.out, plain.run.out);
    ASSERT_EQ(other.files.size(), plain.files.size());
    for (const auto& [name, bytes] : plain.files) {
      const auto it = other.files.find(name);
      ASSERT_NE(it, other.files.end()) << name;
      ASSERT_TRUE(it->second == bytes) << name << " differs";
    }
    std::filesystem::remove_all(dir + "/other");
  }
  // A different key script does change them: the comparison sees what it should.
  const Captures otherCard = Capture(dir + "/card", "--keys 1332");
  EXPECT_NE(otherCard.files, plain.files);
  std::filesystem::remove_all(dir);
}

}  // namespace
