// The window program's configuration file: its place, a table of files with the settings they
// give or the line they stop at, and the command line overriding them, read through a table of
// options like the program's own.
#include "cli/config_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/option_table.h"
#include "testing.h"

namespace {

// What the options below set, as the window program's options do.
struct Settings {
  bool fullscreen = false;
  // An empty string stands for a setting that nobody gave, which is what the tests compare with
  // for defaults.
  std::string window, present, scale, keys, module;
  ConfigChoice config;
};

using Options = OptionTable<Settings>;

// The setter keeps the pointer to the member, so one function serves all plain text options. It
// accepts any value and leaves the error alone.
Options::Setter Text(std::string Settings::*field) {
  return [field](Settings& s, const std::string& value, std::string&) {
    s.*field = value;
    return true;
  };
}

// A setter that takes one of a few words, as --present and --scale do.
Options::Setter OneOf(std::string Settings::*field, const char* option, std::vector<std::string> words) {
  // The words are copied into the setter, because it lives on in the static table after the
  // argument is gone. Of the option's name just the pointer is copied, so that has to be a string
  // that lasts, such as a literal.
  return [=](Settings& s, const std::string& value, std::string& error) {
    for (const std::string& word : words)
      if (value == word) {
        s.*field = value;
        return true;
      }
    // The message names the option and knows nothing of files. The file and line are put in front
    // elsewhere when the value came from the configuration.
    error = std::string(option) + ": '" + value + "' is none of the choices";
    return false;
  };
}

const Options& Table() {
  // A null value name marks an option that takes no value.
  static const Options kOptions = {
      {"--fullscreen", nullptr, "", Options::Flag(&Settings::fullscreen)},
      {"--window", "WxH", "", Text(&Settings::window)},
      {"--present", "MODE", "", OneOf(&Settings::present, "--present", {"auto", "emulated", "display"})},
      {"--scale", "MODE", "", OneOf(&Settings::scale, "--scale", {"sharp", "integer", "stretch"})},
      {"--keys", "STR", "", Text(&Settings::keys)},
      {"--module", "FILE", "", Text(&Settings::module)},
      {"--config", "FILE", "",
       [](Settings& s, const std::string& value, std::string&) {
         s.config.path = value;
         return true;
       }},
      {"--no-config", nullptr, "",
       [](Settings& s, const std::string&, std::string&) {
         // This merely records the wish. Start looks at it before it loads anything.
         s.config.ignore = true;
         return true;
       }},
  };
  return kOptions;
}

// The flag beside a key says that it is a switch, written as yes or no in the file. The two
// options that choose the file are left out, so a file can't name another one: config is an
// unknown setting there.
const std::vector<ConfigKey> kKeys = {{"fullscreen", true}, {"window", false}, {"present", false},
                                      {"scale", false},     {"keys", false},   {"module", false}};

// How the program starts: the command line once for --config and --no-config, then the file's
// settings and the command line again over them; exit code 2 and the error for a mistake.
struct Outcome {
  // As in the program, -1 means that nothing stopped the start.
  int exitCode = -1;
  std::string err;
  Settings settings;
};

Outcome Start(const std::vector<std::string>& args, const std::string& configHome) {
  std::vector<const char*> argv = {"voranthe"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  const int argc = int(argv.size());
  Outcome outcome;
  std::string error;
  // The first reading goes into its own settings, of which just the choice of file is used. The
  // ones that count start from their defaults in the outcome.
  Settings choice;
  Config config;
  const auto read = [&](int n, const char* const* v, std::string& e) {
    // ReadWithConfig gets this as a callback, so it needs to know nothing of the Settings type.
    return Table().Parse(n, v, outcome.settings, e);
  };
  // The steps are joined so that the first failure skips the rest and leaves its message in error.
  // With --no-config the loading is skipped and config stays empty, so the last step reads the
  // command line by itself. The flag given to LoadConfig tells whether the user named the file: a
  // missing file is a mistake in that case alone.
  if (!Table().Parse(argc, argv.data(), choice, error) ||
      (!choice.config.ignore &&
       !LoadConfig(
           choice.config.path.empty() ? DefaultConfigPath(configHome.c_str(), "/nonexistent") : choice.config.path,
           !choice.config.path.empty(), kKeys, config, error)) ||
      !ReadWithConfig(config, kKeys, argc, argv.data(), read, error)) {
    outcome.exitCode = 2;
    outcome.err = "voranthe: " + error;
  }
  return outcome;
}

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Binary mode writes the text byte for byte, which the row with a CRLF line end relies on. The
  // temporary stream is closed before the function returns.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ConfigFile, LivesInTheUsersConfigFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string path;
  };
  // The first folder wins if it is an absolute path. Unset, empty or relative, it gives way to
  // .config in the home folder, and with neither there is no path at all.
  const Case cases[] = {
      {"/x/conf", "/home/u", "/x/conf/voranthe/voranthe.conf"},
      {nullptr, "/home/u", "/home/u/.config/voranthe/voranthe.conf"},
      {"", "/home/u", "/home/u/.config/voranthe/voranthe.conf"},
      {"relative", "/home/u", "/home/u/.config/voranthe/voranthe.conf"},  // only an absolute one counts
      {nullptr, nullptr, ""},
  };
  // A null pointer must not be streamed as text, so an unset variable gets a label.
  for (const Case& c : cases) EXPECT_EQ(DefaultConfigPath(c.xdg, c.home), c.path) << (c.xdg ? c.xdg : "(unset)");
}

TEST(ConfigFile, GivesItsSettingsOrStopsAtTheBadLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string err;  // after "voranthe: FILE:"; empty: read
    bool fullscreen = false;
    // The defaults let the rows that expect an error end after its text.
    std::string scale = "", keys = "", window = "";
  };
  const Case cases[] = {
      {"good, with comments, blanks, spaces and CRLF",
       "# settings\n\n  fullscreen = yes\nscale=integer\r\n\tkeys =  6\n  # keys = 1\nwindow = 1280x960 \n", "", true,
       "integer", "6", "1280x960"},
      {"a value keeps its inner spaces and '#'", "keys = a #b\n", "", false, "", "a #b", ""},
      {"a flag set to no", "fullscreen = no\n", "", false, "", "", ""},
      {"empty", "", "", false, "", "", ""},
      {"unknown key", "scale = sharp\n\ncolour = red\n",
       "3: unknown setting 'colour' (settings: fullscreen, window, present, scale, keys, module)"},
      {"an option the file may not hold", "config = other.conf\n",
       "1: unknown setting 'config' (settings: "
       "fullscreen, window, present, scale, keys, module)"},
      {"bad value, as the option says", "keys = 6\nscale = huge\n", "2: --scale: 'huge' is none of the choices"},
      {"duplicate key", "scale = sharp\n# again\nkeys = 6\nscale = integer\n", "4: scale is set already on line 1"},
      {"no '='", "fullscreen\n", "1: 'fullscreen' is not 'key = value'"},
      {"a flag's value", "fullscreen = true\n", "1: fullscreen is yes or no, not 'true'"},
      {"no value", "module =\n", "1: module needs a value"},
      {"a key with dashes", "--scale = sharp\n",
       "1: unknown setting '--scale' (settings: fullscreen, window, "
       "present, scale, keys, module)"},
  };
  const std::string home = TempDir("config-table");
  const std::string path = home + "/voranthe/voranthe.conf";
  for (const Case& c : cases) {
    // All rows use the same path, and each writing replaces the text of the row before.
    Write(path, c.text);
    const Outcome o = Start({}, home);
    if (c.err.empty()) {
      EXPECT_EQ(o.exitCode, -1) << c.what << ": " << o.err;
      EXPECT_EQ(o.settings.fullscreen, c.fullscreen) << c.what;
      EXPECT_EQ(o.settings.scale, c.scale) << c.what;
      EXPECT_EQ(o.settings.keys, c.keys) << c.what;
      EXPECT_EQ(o.settings.window, c.window) << c.what;
    } else {
      EXPECT_EQ(o.exitCode, 2) << c.what;
      EXPECT_EQ(o.err, "voranthe: " + path + ":" + c.err) << c.what;
    }
  }
  std::filesystem::remove_all(home);
}

TEST(ConfigFile, TheCommandLineOverridesTheFileAndChoosesIt) {
  const std::string home = TempDir("config-override");
  const std::string path = home + "/voranthe/voranthe.conf", other = home + "/other.conf";
  Write(path, "scale = integer\nkeys = 6\nfullscreen = yes\n");
  Write(other, "scale = stretch\n");

  // Two settings are given in both places and one in the file alone, so this shows both the
  // overriding and what is left standing.
  Outcome o = Start({"--scale", "sharp", "--keys=2122"}, home);
  ASSERT_EQ(o.exitCode, -1) << o.err;
  EXPECT_EQ(o.settings.scale, "sharp");
  EXPECT_EQ(o.settings.keys, "2122");
  EXPECT_TRUE(o.settings.fullscreen);

  // A mistake on the command line is the command line's, without the file's line.
  o = Start({"--scale=huge"}, home);
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err, "voranthe: --scale: 'huge' is none of the choices");

  o = Start({"--config", other}, home);
  ASSERT_EQ(o.exitCode, -1) << o.err;
  EXPECT_EQ(o.settings.scale, "stretch");
  // The usual file sets keys to 6. An empty value here proves that a named file takes its place
  // and isn't added to it.
  EXPECT_EQ(o.settings.keys, "");

  o = Start({"--no-config", "--keys", "1"}, home);
  ASSERT_EQ(o.exitCode, -1) << o.err;
  EXPECT_EQ(o.settings.scale, "");
  EXPECT_EQ(o.settings.keys, "1");
  EXPECT_FALSE(o.settings.fullscreen);

  // A bad file named on the command line stops the program; --no-config skips even that one's mistakes.
  Write(other, "scale = huge\n");
  o = Start({"--config=" + other}, home);
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err, "voranthe: " + other + ":1: --scale: 'huge' is none of the choices");
  // With both options given, ignoring wins over the named file.
  EXPECT_EQ(Start({"--config=" + other, "--no-config"}, home).exitCode, -1);
  std::filesystem::remove_all(home);
}

TEST(ConfigFile, AMissingFileIsNoMistakeUnlessNamedAndAnUnreadableOneIs) {
  const std::string home = TempDir("config-files");
  // No file in the usual place: the defaults.
  Outcome o = Start({"--keys=6"}, home);
  EXPECT_EQ(o.exitCode, -1) << o.err;
  EXPECT_EQ(o.settings.keys, "6");

  // The same absence that was fine for the usual place is a mistake once the user asks for the
  // file by name.
  o = Start({"--config", home + "/none.conf"}, home);
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err, "voranthe: cannot read " + home + "/none.conf: No such file or directory");

  // A folder where the file should be.
  std::filesystem::create_directories(home + "/voranthe/voranthe.conf");
  o = Start({}, home);
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err, "voranthe: cannot read " + home + "/voranthe/voranthe.conf: Is a directory");

  // A file without read permission (which the superuser reads all the same).
  const std::string locked = home + "/locked.conf";
  Write(locked, "scale = sharp\n");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  // The check is made only if the permissions really keep this user out.
  if (access(locked.c_str(), R_OK) != 0) {
    o = Start({"--config", locked}, home);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, "voranthe: cannot read " + locked + ": Permission denied");
  }
  std::filesystem::remove_all(home);
}

TEST(ConfigFile, SettingsBecomeTheOptionsArgumentsInTheFilesOrder) {
  Config config;
  config.path = "f.conf";
  // The last number is the line in the file. The list is made by hand and holds fullscreen twice,
  // which a file could not, to show both of its values.
  config.settings = {{"window", "800x600", 2}, {"fullscreen", "no", 3}, {"fullscreen", "yes", 5}, {"keys", "6", 9}};
  const std::vector<ConfigArgument> arguments = ConfigArguments(config, kKeys);
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(arguments[0].argument, "--window=800x600");
  EXPECT_EQ(arguments[0].origin, "f.conf:2");
  EXPECT_EQ(arguments[1].argument, "--fullscreen");
  EXPECT_EQ(arguments[1].origin, "f.conf:5");
  EXPECT_EQ(arguments[2].argument, "--keys=6");
}

}  // namespace
