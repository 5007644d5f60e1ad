// The window program's configuration file: settings that stay between runs, as `key = value`
// lines whose keys are the program's long options. The file is only read, never written. Its
// settings become the options' own arguments (`--key=value`), read by the program's table of
// options before the command line's, so every value is checked by the same rules as on the
// command line and the command line overrides the file.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A key the file may hold: a long option's name without "--", and whether the option is a flag
// (takes no value: in the file it is `yes` or `no`).
struct ConfigKey {
  const char* name;
  bool flag;
};

// One setting of the file: its key, its value (spaces and tabs around it dropped) and its line
// (from 1).
struct ConfigSetting {
  std::string key, value;
  int line = 0;
};

// What was read: the file's path ("" when none was read) and its settings in the file's order.
struct Config {
  std::string path;
  std::vector<ConfigSetting> settings;
};

// The file's usual place: $XDG_CONFIG_HOME/voranthe/voranthe.conf where XDG_CONFIG_HOME is an
// absolute path, else $HOME/.config/voranthe/voranthe.conf; "" when HOME is not set either.
// The caller passes the two variables (nullptr: not set).
std::string DefaultConfigPath(const char* xdgConfigHome, const char* home);

// Reads the file's text, named path in the errors. Each line is blank, a comment (its first
// character other than a space or tab is '#') or `key = value` with one of keys, each key at
// most once, a flag's value yes or no and any other key's not empty. False at the first bad
// line, with error "PATH:LINE: what is wrong" (without the program's name).
bool ParseConfig(const std::string& text, const std::string& path, const std::vector<ConfigKey>& keys,
                 std::vector<ConfigSetting>& settings, std::string& error);

// Reads the file at path into config. named: the user named it (--config), so it must be
// there; otherwise a missing file is no mistake and gives no settings. False with error for a
// file that is missing (when named), cannot be read, or has a bad line.
bool LoadConfig(const std::string& path, bool named, const std::vector<ConfigKey>& keys, Config& config,
                std::string& error);

// A command-line argument a setting stands for ("--window=1280x960"; "--fullscreen" for a flag
// set to yes, none for no), with where it comes from ("PATH:LINE").
struct ConfigArgument {
  std::string argument, origin;
};
std::vector<ConfigArgument> ConfigArguments(const Config& config, const std::vector<ConfigKey>& keys);

// What --config FILE and --no-config ask for; the program's own table of options has the two,
// and reads the command line once into this before the file is loaded.
struct ConfigChoice {
  // The file --config names ("": the usual place).
  std::string path;
  // --no-config: no file at all.
  bool ignore = false;
};

// How a program reads arguments: its table of options' Parse into the program's settings,
// given argc and argv with argv[0] the program's name; false and a one-line error.
using ReadArguments = std::function<bool(int argc, const char* const* argv, std::string& error)>;

// Reads the file's settings and then the command line (argv[0] the program's name) with read,
// as if the settings' arguments stood before the command line's: each setting is read alone,
// so that its error is given as "PATH:LINE: " and the table's own error, and the command line
// comes last, so that it overrides the file. False at the first error.
bool ReadWithConfig(const Config& config, const std::vector<ConfigKey>& keys, int argc, const char* const* argv,
                    const ReadArguments& read, std::string& error);
