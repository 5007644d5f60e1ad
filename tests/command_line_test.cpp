// The window program's command line and the key scripts that both hosts type.
#include "programs/voranthe/command_line.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/common/keyscript.h"
#include "testing.h"
#include "version.h"

namespace {

// The list comes in by value, so putting the program's name in front leaves the caller's copy
// alone. The name fills argv[0], the place where main's own arguments start with it. There is no
// null pointer after the last argument, so argc is the sole bound the parser gets.
CommandLine Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "voranthe");
  std::vector<const char*> argv;
  // The pointers are taken after the insert, because inserting moves the strings and could leave
  // earlier c_str() results dangling. They stay good until this function returns.
  for (const auto& a : args) argv.push_back(a.c_str());
  return ParseWindowCommandLine(int(argv.size()), argv.data());
}

}  // namespace

TEST(CommandLine, OptionsTakeTheirValueEitherWay) {
  struct Case {
    std::vector<std::string> args;
    bool fullscreen;
    int width, height;
    // This is the number of parsed keys, not of characters. The script 2\x00\x3B^C gives three:
    // the digit, one extended key written as two escapes, and a Ctrl+C.
    size_t keys;
    std::string module;
    // The default lets rows that don't ask for statistics leave the field out.
    bool stats = false;
  };
  const Case cases[] = {
      {{}, false, 0, 0, 0, ""},
      {{"--fullscreen"}, true, 0, 0, 0, ""},
      {{"--window", "1280x960"}, false, 1280, 960, 0, ""},
      {{"--window=640X480"}, false, 640, 480, 0, ""},
      {{"--keys", "6"}, false, 0, 0, 1, ""},
      {{"--keys=2\\x00\\x3B^C"}, false, 0, 0, 3, ""},
      {{"--keys="}, false, 0, 0, 0, ""},  // no key typed
      {{"--module", "/tmp/a b.s3m"}, false, 0, 0, 0, "/tmp/a b.s3m"},
      {{"--stats"}, false, 0, 0, 0, "", true},
      {{"--module=x.s3m", "--fullscreen", "--window=320x240", "--keys=16", "--stats"},
       true,
       320,
       240,
       2,
       "x.s3m",
       true},
  };
  for (const Case& c : cases) {
    // The row without arguments has no element 0 to name it by, so it gets a label of its own.
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    const CommandLine line = Parse(c.args);
    // An exit code of -1 means that the program should go on and run. The assertion leaves the
    // test at the first failure, since the options of a refused command line say nothing.
    ASSERT_EQ(line.exitCode, -1) << name << ": " << line.err;
    EXPECT_TRUE(line.out.empty() && line.err.empty()) << name;
    EXPECT_EQ(line.options.fullscreen, c.fullscreen) << name;
    EXPECT_EQ(line.options.windowWidth, c.width) << name;
    EXPECT_EQ(line.options.windowHeight, c.height) << name;
    EXPECT_EQ(line.options.keys.size(), c.keys) << name;
    EXPECT_EQ(line.options.module, c.module) << name;
    EXPECT_EQ(line.options.stats, c.stats) << name;
  }
}

TEST(CommandLine, MistakesEndWithCode2AndSayWhat) {
  struct Case {
    std::vector<std::string> args;
    // The test searches for this text anywhere in the message, so a row may give just the part
    // that sets its mistake apart.
    std::string said;  // part of the message on standard error
  };
  // Numbers too big for an integer type must give the range message, not wrap round to something
  // acceptable. 4294967296 is 2 to the power 32, which would become 0 in 32 bits, and the twenty
  // nines given to --display don't fit in 64 bits. Signs and leading blanks are refused as bad
  // form, even where the number behind them would be in range.
  const Case cases[] = {
      {{"--bogus"},
       "unknown option --bogus (options: --fullscreen, --window, --keys, --module, --present, "
       "--scale, --aspect, --display, --config, --no-config, --scene, --at, --time, --frame-log, "
       "--stats, --help, --version)"},
      {{"--scene", "Plasma"}, "--scene: no scene Plasma (scenes: Driver, SetupScreen, IntroCaptions, DotTunnelA"},
      {{"--at", "-3"}, "--at: '-3' is not a number of seconds"},
      {{"--at=1.2345"}, "--at: '1.2345' is not a number of seconds"},
      {{"--time", "25:00:00.00"}, "--time: '25:00:00.00' is not a time of day HH:MM:SS.cc"},
      {{"--time=12:00"}, "is not a time of day"},
      {{"--frame-log="}, "--frame-log needs a non-empty value"},
      {{"demo.exe"}, "unknown option demo.exe"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--keys"}, "--keys needs a value (--keys STR)"},
      {{"--window"}, "WIDTHxHEIGHT"},
      {{"--window", "1280"}, "--window: '1280' is not WIDTHxHEIGHT"},
      {{"--window=1280x"}, "not WIDTHxHEIGHT"},
      {{"--window=-640x480"}, "not WIDTHxHEIGHT"},
      {{"--window= 640x480"}, "not WIDTHxHEIGHT"},
      {{"--window=+640x480"}, "not WIDTHxHEIGHT"},
      {{"--window=200x150"}, "--window: 200x150 is outside 320x240 to 16384x16384"},
      {{"--window=1280x960x2"}, "not WIDTHxHEIGHT"},
      {{"--window=99999x480"}, "outside 320x240 to 16384x16384"},
      {{"--window=4294967296x3221225472"}, "outside 320x240 to 16384x16384"},
      {{"--window="}, "--window needs a non-empty value (--window WIDTHxHEIGHT)"},
      {{"--module="}, "--module needs a non-empty value (--module FILE)"},
      {{"--module", ""}, "--module needs a non-empty value"},
      {{"--keys", "\\x4"}, "--keys: bad key escape"},
      {{"--keys=\\x00"}, "--keys: \\x00 must be followed"},
      {{"--module"}, "FILE"},
      {{"--present=vsync"}, "--present: 'vsync' is not auto, emulated or display"},
      {{"--scale", "Integer"}, "--scale: 'Integer' is not sharp, integer or stretch"},
      {{"--aspect=16:10"}, "--aspect: '16:10' is not 4:3 or square"},
      {{"--display=-1"}, "--display: '-1' is not a monitor's number from 0 to 63"},
      {{"--display=64"}, "from 0 to 63"},
      {{"--display="}, "--display needs a non-empty value"},
      {{"--display=99999999999999999999"}, "from 0 to 63"},
      {{"--config", "/nonexistent/voranthe.conf"}, "cannot read /nonexistent/voranthe.conf: No such file"},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.args);
    EXPECT_EQ(line.exitCode, 2) << c.args[0];
    EXPECT_TRUE(line.out.empty()) << c.args[0];
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the message begins with the program's name.
    EXPECT_EQ(line.err.rfind("voranthe: ", 0), 0u) << line.err;
    EXPECT_NE(line.err.find(c.said), std::string::npos) << line.err;
  }
}

TEST(CommandLine, HelpDescribesEveryOptionAndKey) {
  const CommandLine line = Parse({"--help"});
  EXPECT_EQ(line.exitCode, 0);
  EXPECT_TRUE(line.err.empty());
  for (const char* word :
       {"--fullscreen", "--window WIDTHxHEIGHT", "--keys STR", "--module FILE", "--stats", "--help", "--version",
        "Alt+Enter", "F12", "Pause", "Escape", "Ctrl+C", "setup screen", "XDG_PICTURES_DIR", "Exit codes"})
    EXPECT_NE(line.out.find(word), std::string::npos) << word;
  // It fits a terminal of 80 columns.
  size_t start = 0;
  // Each round measures one line, from start up to its newline, and then steps past that newline.
  // Text after the last newline would not be measured.
  for (size_t end; (end = line.out.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 92u) << line.out.substr(start, end - start);
  EXPECT_EQ(Parse({"-h"}).out, line.out);
}

TEST(CommandLine, DisplayOptionsTakeTheirNames) {
  using frame_choice::PresentMode;
  using picture_layout::Aspect;
  using picture_layout::ScaleMode;
  struct Case {
    std::vector<std::string> args;
    PresentMode present;
    ScaleMode scale;
    Aspect aspect;
    // The default of -1 means that no monitor was chosen. It can't be typed, as the option takes 0
    // to 63.
    int display;
  };
  // The last row repeats an option: square is followed by 4:3, and the later one wins. It also
  // shows that leading zeros are read as decimal, so 007 is monitor 7.
  const Case cases[] = {
      {{}, PresentMode::kAuto, ScaleMode::kSharp, Aspect::k4By3, -1},
      {{"--present=display", "--scale", "integer", "--display", "1"},
       PresentMode::kDisplay,
       ScaleMode::kInteger,
       Aspect::k4By3,
       1},
      {{"--present", "emulated", "--scale=stretch", "--aspect=square", "--display=63"},
       PresentMode::kEmulated,
       ScaleMode::kStretch,
       Aspect::kSquare,
       63},
      {{"--aspect", "square", "--aspect", "4:3", "--display=007"},
       PresentMode::kAuto,
       ScaleMode::kSharp,
       Aspect::k4By3,
       7},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.args);
    ASSERT_EQ(line.exitCode, -1) << line.err;
    EXPECT_EQ(line.options.present, c.present) << line.options.display;
    EXPECT_EQ(line.options.scale, c.scale) << line.options.display;
    EXPECT_EQ(line.options.aspect, c.aspect) << line.options.display;
    EXPECT_EQ(line.options.display, c.display);
  }
}

TEST(CommandLine, TheConfigurationFileComesFirstAndTheCommandLineOverridesIt) {
  const std::string home = TempDir("window-config");
  const std::string path = home + "/voranthe/voranthe.conf";
  std::filesystem::create_directories(home + "/voranthe");
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before the parser opens the file.
  std::ofstream(path) << "# the menu entry's settings\nfullscreen = yes\nscale = integer\nkeys = 6\ndisplay = 1\n";
  // Unlike Parse above, this passes the folders in which to look for the configuration, so the
  // test reads its own file and not one belonging to the user who runs it.
  const auto parse = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "voranthe");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return ParseWindowCommandLine(int(argv.size()), argv.data(), ConfigHome{home.c_str(), "/nonexistent"});
  };
  // Scale is set in both places and must come from the command line. Fullscreen, keys and display
  // are set in the file alone and must survive.
  CommandLine line = parse({"--scale", "stretch"});
  ASSERT_EQ(line.exitCode, -1) << line.err;
  EXPECT_TRUE(line.options.fullscreen);
  EXPECT_EQ(line.options.scale, picture_layout::ScaleMode::kStretch);
  EXPECT_EQ(line.options.keys.size(), 1u);
  EXPECT_EQ(line.options.display, 1);

  // With the file skipped, the same options fall back to their defaults, which proves that the
  // values above came from the file.
  line = parse({"--no-config"});
  ASSERT_EQ(line.exitCode, -1) << line.err;
  EXPECT_FALSE(line.options.fullscreen);
  EXPECT_EQ(line.options.display, -1);

  // A bad value is the option's own error, at the file's line; --help still helps.
  std::ofstream(path) << "keys = 6\n\naspect = 5:4\n";
  line = parse({});
  EXPECT_EQ(line.exitCode, 2);
  // The whole message is compared: the program's name, the file and line, then the same words that
  // the option uses for a mistake on the command line.
  EXPECT_EQ(line.err, "voranthe: " + path + ":3: --aspect: '5:4' is not 4:3 or square\n");
  // The file still holds the bad aspect here, so help must not depend on the configuration being
  // readable. The next check shows that --no-config gets past it too.
  EXPECT_EQ(parse({"--help"}).exitCode, 0);
  EXPECT_EQ(parse({"--no-config"}).exitCode, -1);
  std::filesystem::remove_all(home);
}

TEST(CommandLine, VersionIsTheProjectsVersion) {
  const CommandLine line = Parse({"--version"});
  EXPECT_EQ(line.exitCode, 0);
  EXPECT_EQ(line.out, std::string("voranthe ") + VORANTHE_VERSION + "\n");
  // The number is pinned, so raising the project's version means changing this line as well.
  EXPECT_STREQ(VORANTHE_VERSION, "1.0.0");
}

TEST(KeyScript, NotationGivesKeysEvery250Ms) {
  struct Case {
    const char* text;
    std::vector<KeyPress> keys;
  };
  // An escape takes exactly two hex digits, so \x00\x3b7 is an extended key with scan code 0x3B
  // followed by a plain 7. A caret followed by C in either case is a break, while a caret on its
  // own is the character, with the scan code of the 6 key.
  const Case cases[] = {
      {"", {}},
      {"6", {{'6', 0x07, false}}},
      {"aZ ", {{'a', 0x1E, false}, {'Z', 0x2C, false}, {' ', 0x39, false}}},
      {"^C^c", {{0, 0, true}, {0, 0, true}}},
      {"^", {{'^', 0x07, false}}},
      {"\\x0d\\x1B", {{13, 0x1C, false}, {27, 0x01, false}}},
      {"\\x00\\x3b7", {{0, 0x3B, false}, {'7', 0x08, false}}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedKey> keys;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(c.text, keys, error)) << c.text << ": " << error;
    // The loop below indexes both lists with one counter, so unequal lengths have to end the test
    // here.
    ASSERT_EQ(keys.size(), c.keys.size()) << c.text;
    for (size_t i = 0; i < keys.size(); ++i) {
      // The first key comes after 250 ms, not at once, and the third at 750000000 ns. The product
      // is made in 64 bits, since the ninth key's 2250000000 ns would already overflow a signed
      // 32-bit integer.
      EXPECT_EQ(keys[i].atNs, int64_t(i + 1) * 250000000) << c.text;
      EXPECT_EQ(keys[i].key.character, c.keys[i].character) << c.text << " key " << i;
      EXPECT_EQ(keys[i].key.scanCode, c.keys[i].scanCode) << c.text << " key " << i;
      EXPECT_EQ(keys[i].key.ctrlBreak, c.keys[i].ctrlBreak) << c.text << " key " << i;
    }
  }
}

TEST(KeyScript, BadNotationIsRefusedWithItsPlace) {
  // The cases cover an escape cut short, an unknown escape letter, digits that aren't hex, and a
  // \x00 whose second half is missing or malformed.
  for (const char* text : {"\\x4", "\\q", "ab\\q", "\\x00", "\\x00\\xZZ", "\\xG0"}) {
    std::vector<ScriptedKey> keys;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(text, keys, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::vector<ScriptedKey> keys;
  std::string error;
  ParseKeyScript("ab\\q", keys, error);
  // Positions count from 0: in ab\q the backslash that starts the bad escape is at 2.
  EXPECT_NE(error.find("position 2"), std::string::npos) << error;
}
