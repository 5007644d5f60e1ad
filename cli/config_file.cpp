// The configuration file: where it is, its lines, and its settings read as the options'
// arguments in front of the command line.
#include "cli/config_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

// The characters around a key or a value that do not count.
constexpr const char* kBlanks = " \t\r";

// Carriage return counts as a blank, so a file with CRLF line endings reads like one with LF.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  // Text of blanks alone must leave here: substr(npos) would throw std::out_of_range.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The match is exact and case-sensitive. The pointer leads into keys, so it holds only while that
// vector is unchanged.
const ConfigKey* FindKey(const std::vector<ConfigKey>& keys, const std::string& name) {
  for (const ConfigKey& key : keys)
    if (name == key.name) return &key;
  return nullptr;
}

std::string KeyNames(const std::vector<ConfigKey>& keys) {
  std::string names;
  for (const ConfigKey& key : keys) names += (names.empty() ? "" : ", ") + std::string(key.name);
  return names;
}

}  // namespace

std::string DefaultConfigPath(const char* xdgConfigHome, const char* home) {
  // A relative XDG_CONFIG_HOME is not to be used (the base directory rules say so).
  if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/voranthe/voranthe.conf";
  // An XDG_CONFIG_HOME that is unset, empty or relative ends up here.
  if (home && *home) return std::string(home) + "/.config/voranthe/voranthe.conf";
  return "";
}

bool ParseConfig(const std::string& text, const std::string& path, const std::vector<ConfigKey>& keys,
                 std::vector<ConfigSetting>& settings, std::string& error) {
  // Emptied first, so that the search for a repeated key sees this text alone. After a failure it
  // still holds the settings above the bad line.
  settings.clear();
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string content = Trim(line);
    // '#' starts a comment only at the front of a line; in "module = a # b" the value is "a # b".
    if (content.empty() || content[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // The first '=' divides the line, so a value may hold more of them: "keys = a=b" gives the key
    // "keys" and the value "a=b".
    const size_t equals = content.find('=');
    if (equals == std::string::npos) {
      error = where + "'" + content + "' is not 'key = value'";
      return false;
    }
    ConfigSetting setting{Trim(content.substr(0, equals)), Trim(content.substr(equals + 1)), number};
    const ConfigKey* key = FindKey(keys, setting.key);
    if (!key) {
      error = where + "unknown setting '" + setting.key + "' (settings: " + KeyNames(keys) + ")";
      return false;
    }
    for (const ConfigSetting& earlier : settings)
      if (earlier.key == setting.key) {
        error = where + setting.key + " is set already on line " + std::to_string(earlier.line);
        return false;
      }
    // This comes before the test for an empty value, so "stats =" with a flag is told that it
    // takes yes or no.
    if (key->flag && setting.value != "yes" && setting.value != "no") {
      error = where + setting.key + " is yes or no, not '" + setting.value + "'";
      return false;
    }
    if (setting.value.empty()) {
      error = where + setting.key + " needs a value";
      return false;
    }
    settings.push_back(std::move(setting));
  }
  return true;
}

bool LoadConfig(const std::string& path, bool named, const std::vector<ConfigKey>& keys, Config& config,
                std::string& error) {
  config = {};
  std::error_code status;
  // With an error_code, exists() returns false both for a missing file (status stays clear) and
  // for a failed lookup (status says why). The message below uses ENOENT for the first case.
  if (!std::filesystem::exists(path, status)) {
    // The usual place holds no file, or lies in a folder this user cannot look into (a home
    // folder not their own, as for a program run as another user): no settings.
    if (!named && (!status || status == std::errc::permission_denied)) return true;
    error = "cannot read " + path + ": " + (status ? status.message() : std::strerror(ENOENT));
    return false;
  }
  // On POSIX systems a directory can be opened for reading and fails only when read, so it is
  // refused by name before the open.
  if (std::filesystem::is_directory(path, status)) {
    error = "cannot read " + path + ": " + std::strerror(EISDIR);
    return false;
  }
  // Streams give no reason for a failure. Clearing errno keeps an older error out of the message;
  // if it is still 0 afterwards, EIO is reported.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // Copying an empty file sets the fail bit of text, not of in. Testing in alone lets an empty
  // file pass as one without settings.
  if (!in || in.bad()) {
    error = "cannot read " + path + ": " + std::strerror(errno ? errno : EIO);
    return false;
  }
  if (!ParseConfig(text.str(), path, keys, config.settings, error)) return false;
  // Set only after success, so a failed load leaves the path empty.
  config.path = path;
  return true;
}

std::vector<ConfigArgument> ConfigArguments(const Config& config, const std::vector<ConfigKey>& keys) {
  std::vector<ConfigArgument> arguments;
  for (const ConfigSetting& setting : config.settings) {
    const ConfigKey* key = FindKey(keys, setting.key);
    const std::string origin = config.path + ":" + std::to_string(setting.line);
    if (key && key->flag) {
      if (setting.value == "yes") arguments.push_back({"--" + setting.key, origin});
    } else {
      // Key and value travel as one argument, so a value that begins with "--" cannot be taken for
      // another option.
      arguments.push_back({"--" + setting.key + "=" + setting.value, origin});
    }
  }
  return arguments;
}

bool ReadWithConfig(const Config& config, const std::vector<ConfigKey>& keys, int argc, const char* const* argv,
                    const ReadArguments& read, std::string& error) {
  const char* program = argc > 0 ? argv[0] : "";
  for (const ConfigArgument& argument : ConfigArguments(config, keys)) {
    // Each setting gets a command line of its own with two entries. No nullptr closes the array,
    // so read must go by argc.
    const char* const alone[] = {program, argument.argument.c_str()};
    if (!read(2, alone, error)) {
      error = argument.origin + ": " + error;
      return false;
    }
  }
  return read(argc, argv, error);
}
