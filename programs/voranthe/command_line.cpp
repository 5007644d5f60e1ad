// The window program's command line, read from one table of options (as the recorder's is),
// which also gives --help.
#include "programs/voranthe/command_line.h"

#include "driver/scene_names.h"
#include "cli/config_file.h"
#include "cli/demo_time.h"
#include "cli/option_table.h"
#include "cli/values.h"
#include "hosts/sdl/window_limits.h"
#include "version.h"

namespace {

// --help's columns: the descriptions start in column 24 and wrap before column 92.
constexpr HelpLayout kHelpLayout = {24, 92, 1};

// The outcome an option asks for besides its setting.
struct Parsed {
  // Starts from the defaults of WindowOptions, so a setting named neither in the file nor on the
  // command line keeps its default. At the end it is moved into CommandLine::options.
  WindowOptions options;
  // Both are looked at twice: after the first reading, to leave the configuration file alone, and
  // at the end, to choose the output.
  bool help = false, version = false;
  // Only the value from the first reading counts, since it must be known before the file can be
  // opened.
  ConfigChoice config;
};

// The options the configuration file may set, by their names without "--" (fullscreen: yes or no).
const std::vector<ConfigKey> kConfigKeys = {{"fullscreen", true}, {"window", false}, {"present", false},
                                            {"scale", false},     {"aspect", false}, {"display", false},
                                            {"keys", false},      {"module", false}};

// The most monitors --display counts.
constexpr int kMaxDisplays = 64;

using Options = OptionTable<Parsed>;

// The setters share one contract: true once the setting is stored, or false with error holding one
// line that starts with the option's name. ParseWindowSize knows nothing of the option, so the
// prefix is put before its message here.
bool SetWindow(Parsed& p, const std::string& v, std::string& error) {
  if (ParseWindowSize(v, kMinWindowWidth, kMinWindowHeight, p.options.windowWidth, p.options.windowHeight, error))
    return true;
  error = "--window: " + error;
  return false;
}

// The keys also matter to a start by --scene or --at: main.cpp fills in the script "6" only when
// this list is empty.
bool SetKeys(Parsed& p, const std::string& v, std::string& error) {
  if (ParseKeyScript(v, p.options.keys, error)) return true;
  error = "--keys: " + error;
  return false;
}

// Without this option timeOfDay stays at -1, and main.cpp sets a start time only for values from 0
// up.
bool SetTime(Parsed& p, const std::string& v, std::string& error) {
  if (ParseTimeOfDay(v, p.options.timeOfDay, error)) return true;
  error = "--time: " + error;
  return false;
}

// The name must match an entry of CaptureSceneNames exactly, upper and lower case included. An
// unknown name is refused here, before a window exists, with the list of the valid ones.
bool SetScene(Parsed& p, const std::string& v, std::string& error) {
  for (std::string_view name : CaptureSceneNames())
    if (name == v) {
      p.options.startScene = v;
      return true;
    }
  std::string names;
  // The separator depends on what was gathered before this name, so the first gets none: "a", then
  // "a, b".
  for (std::string_view name : CaptureSceneNames()) names += (names.empty() ? "" : ", ") + std::string(name);
  error = "--scene: no scene " + v + " (scenes: " + names + ")";
  return false;
}

// The moment is kept in nanoseconds, with -1 for none given. When --scene is given as well,
// main.cpp seeks to the scene and leaves this moment unused.
bool SetAt(Parsed& p, const std::string& v, std::string& error) {
  if (ParseDemoSeconds(v, p.options.startAtNs, error)) return true;
  error = "--at: " + error;
  return false;
}

// A setter for one of a few names: read reads a name into the field, words lists them for the error.
template <class Value>
Options::Setter Named(const char* option, Value WindowOptions::*field, bool (*read)(const std::string&, Value&),
                      const char* words) {
  // Captures by value, because the setter outlives this call and references to the parameters
  // would dangle. For option and words only the pointers are copied, so they must point to text
  // that lasts, such as the string literals in the table.
  return [=](Parsed& p, const std::string& v, std::string& error) {
    if (read(v, p.options.*field)) return true;
    error = std::string(option) + ": '" + v + "' is not " + words;
    return false;
  };
}

// Accepts decimal digits only, with a value from 0 to 63. Leading zeros do no harm: "007" gives 7.
bool SetDisplay(Parsed& p, const std::string& v, std::string& error) {
  int n = 0;
  // kMaxDisplays doubles as the mark for bad input: once n reaches 64 or more, the next character
  // sets it to 64 and it stays there. "12" goes 1, 12; "700" goes 7, 70, 64; "6a" goes 6, 64. As
  // only an n below 64 is multiplied, it never passes 639 and cannot overflow, however long the
  // text.
  for (char c : v) n = c >= '0' && c <= '9' && n < kMaxDisplays ? n * 10 + (c - '0') : kMaxDisplays;
  // Empty text needs its own test, since the loop would leave n at 0, a valid monitor.
  if (v.empty() || n >= kMaxDisplays) {
    error = "--display: '" + v + "' is not a monitor's number from 0 to " + std::to_string(kMaxDisplays - 1);
    return false;
  }
  p.options.display = n;
  return true;
}

// The table is built at the first call and shared by parsing and help, so an option added here is
// both read and listed. The configuration file can set it only if kConfigKeys names it too.
const Options& Table() {
  static const Options kOptions = {
      {"--fullscreen", nullptr, "starts in full screen (Alt+Enter leaves it)",
       [](Parsed& p, const std::string&, std::string&) {
         p.options.fullscreen = true;
         return true;
       }},
      {"--window", "WIDTHxHEIGHT",
       "the window's first size in pixels, from 320x240; one larger than the desktop's usable area is shrunk, "
       "in its shape, to fit it (default: the largest of 1920x1440, 1280x960, 960x720 and 640x480 that leaves a "
       "tenth of the desktop's usable area free)",
       SetWindow},
      {"--keys", "STR",
       "keys typed one every 250 ms from the start, as with voranthe-record: each character one key, ^C "
       "Ctrl+Break, \\xNN the key giving the character NN, \\x00\\xNN the key without a character with scan "
       "code NN; --keys 6 detects the sound card",
       SetKeys, true},
      {"--module", "FILE", "the music module to play instead of voranthe.s3m",
       [](Parsed& p, const std::string& v, std::string&) {
         // The name is stored unchecked; an empty one means the usual places.
         p.options.module = v;
         return true;
       }},
      {"--present", "MODE",
       "how the 70 Hz frames reach the screen: emulated (each when it is due, for variable-refresh screens and "
       "screens of 70 Hz and more), display (vsync, the newest whole frame at each refresh: at 60 Hz one frame in "
       "seven is never shown) or auto (default: display below 70 Hz where vsync can be had, else emulated)",
       Named("--present", &WindowOptions::present, frame_choice::ParsePresentMode, "auto, emulated or display")},
      {"--scale", "MODE",
       "sharp (default: whole factors, then smoothly to the picture's shape), integer (whole factors only, "
       "as near the shape as they come, black around) or stretch (the whole window)",
       Named("--scale", &WindowOptions::scale, picture_layout::ParseScaleMode, "sharp, integer or stretch")},
      {"--aspect", "SHAPE", "4:3 (default, as a PC's monitor showed it) or square (square pixels: 320x200 as 16:10)",
       Named("--aspect", &WindowOptions::aspect, picture_layout::ParseAspect, "4:3 or square")},
      {"--display", "N", "the monitor the window opens on, from 0, for full screen too", SetDisplay},
      {"--config", "FILE", "reads the settings from FILE instead of ~/.config/voranthe/voranthe.conf",
       [](Parsed& p, const std::string& v, std::string&) {
         // An empty FILE counts as no --config at all, because the path's emptiness is what is
         // tested later.
         p.config.path = v;
         return true;
       }},
      {"--no-config", nullptr, "reads no configuration file",
       [](Parsed& p, const std::string&, std::string&) {
         // Wins over --config wherever the two stand on the command line, as it is tested before
         // the path is used.
         p.config.ignore = true;
         return true;
       }},
      {"--scene", "NAME",
       "starts at the start of scene NAME, as the recorder's frames name it (with the setup screen's "
       "choice from --keys, else 6)",
       SetScene},
      {"--at", "SECONDS", "starts at that moment of the demo (such as 30 or 12.5), as --scene does", SetAt},
      {"--time", "HH:MM:SS.cc",
       "the time of day the random scenes are seeded from (default: the time of day at the start); the "
       "recorder's is 12:00:00.00",
       SetTime},
      {"--frame-log", "FILE",
       "one line per displayed frame: its number, demo time, fingerprint as voranthe-frame-hashes prints "
       "it, whether it changed, when it was shown or that it was replaced; and one per scene start",
       [](Parsed& p, const std::string& v, std::string&) {
         // Only the name is kept here. main.cpp opens the file before the emulated PC starts
         // running and exits with 1 if that fails.
         p.options.frameLog = v;
         return true;
       }},
      {"--stats", nullptr,
       "at exit, on standard error: the presenting mode that ran and the display's rate, the frames the emulated "
       "display showed, how many changed the picture, were presented, never reached the screen, and the CPU time "
       "the window spent in the renderer's calls",
       [](Parsed& p, const std::string&, std::string&) {
         p.options.stats = true;
         return true;
       }},
      {"--help", nullptr, "shows this help and exits", Options::Flag(&Parsed::help)},
      {"--version", nullptr, "shows the version and exits", Options::Flag(&Parsed::version)},
  };
  return kOptions;
}

// What --help prints after the options: the keys of the window, where the music is found, and
// the exit codes.
constexpr const char* kKeysAndCodes =
    "\n"
    "Keys in the window:\n"
    "  on the setup screen   every key has the meaning the screen gives it: the digits choose the\n"
    "                        sound card (6 detects it), then its port, interrupt line and DMA;\n"
    "                        Ctrl+Pause (Ctrl+Break) ends the demo from the prompt\n"
    "  Alt+Enter             full screen on or off\n"
    "  Pause                 stops picture, music and clock; pressed again, goes on from there\n"
    "  Ctrl+C                ends the demo at once (exit code 255), as closing the window does\n"
    "  once the scenes run:\n"
    "  F12                   a screenshot of the emulated screen: voranthe-NNNN.png in\n"
    "                        $XDG_PICTURES_DIR, else in the current folder; its path on stderr;\n"
    "                        where it cannot be written, in $HOME, else $TMPDIR or /tmp, and why\n"
    "  Shift+F12             the same as the window shows it at 4:3, 1600x1200 pixels\n"
    "  Escape                ends the demo at once (exit code 255)\n"
    "  Page Down, Page Up    the next scene, the scene before\n"
    "  Home                  the first scene (the intro)\n"
    "\n"
    "The music module voranthe.s3m is looked for in the current folder, beside the program and\n"
    "in ../share/voranthe from the program's folder.\n"
    "\n"
    "Settings that stay: the long options without their dashes, as 'key = value' lines in\n"
    "$XDG_CONFIG_HOME/voranthe/voranthe.conf (else ~/.config/voranthe/voranthe.conf): fullscreen\n"
    "(yes or no), window, present, scale, aspect, display, keys and module. The command line\n"
    "overrides them.\n"
    "\n"
    "Exit codes: 0 at the normal end; 1 when there is no display, or the sound or the music\n"
    "cannot be set up; 2 for a mistake on the command line or in the configuration file; 203\n"
    "when the emulated memory runs out; 255 when the demo is ended by the user. An error's\n"
    "message goes to standard output and standard error; started without a terminal and\n"
    "without --keys (from a desktop's menu), the window shows it until a key, a click or the\n"
    "close button.\n";

std::string Help() {
  std::string out =
      "Usage: voranthe [OPTIONS]\n"
      "\n"
      "VORANTHE, a real-time audiovisual demo for a DOS PC with VGA and a sound card (ZAQ, 1995),\n"
      "in a window. It starts on the sound card's setup screen.\n"
      "\n"
      "Options (--opt VALUE or --opt=VALUE):\n";
  out += Table().List(kHelpLayout);
  return out + kKeysAndCodes;
}

}  // namespace

// The space and VORANTHE_VERSION are joined as adjacent literals at compile time, so the macro
// must be a string literal.
std::string VersionLine(const std::string& program) { return program + " " VORANTHE_VERSION; }

bool ParseWindowSize(const std::string& text, int minWidth, int minHeight, int& width, int& height,
                     std::string& error) {
  // The lower limits come from the caller, while both sides share one upper limit.
  return ParseSize(text, {minWidth, minHeight, kMaxWindowSideAsked, kMaxWindowSideAsked}, width, height, error);
}

// Prints nothing and never exits itself: the caller writes out and err, and ends the program if
// exitCode is 0 or more.
CommandLine ParseWindowCommandLine(int argc, const char* const* argv, const ConfigHome& home) {
  CommandLine result;
  // The command line once for --config, --no-config, --help and --version; then the file's
  // settings and the command line again over them.
  Parsed parsed;
  std::string error;
  // This pass goes over the whole command line, so a mistake there is reported before any file is
  // opened.
  bool read = Table().Parse(argc, argv, parsed, error);
  // Help and version skip the file, so a mistake in it cannot keep them from being shown.
  if (read && !parsed.help && !parsed.version) {
    // Copied because parsed is reset below, which would lose the path and the ignore flag.
    const ConfigChoice choice = parsed.config;
    const std::string path = choice.path.empty() ? DefaultConfigPath(home.xdgConfigHome, home.home) : choice.path;
    Config config;
    // The second reading must start from the defaults, so that the file's settings are not laid
    // over values left by the first.
    parsed = Parsed();
    // The order of the tests matters. With --no-config or no path, loading is skipped and config
    // stays empty, yet ReadWithConfig still runs, as it fills parsed again after the reset. If
    // loading fails, ReadWithConfig is not reached and error keeps the loader's message. The
    // second argument is true only for a path named by --config.
    read = (choice.ignore || path.empty() || LoadConfig(path, !choice.path.empty(), kConfigKeys, config, error)) &&
           ReadWithConfig(
               config, kConfigKeys, argc, argv,
               [&](int n, const char* const* v, std::string& e) { return Table().Parse(n, v, parsed, e); }, error);
  }
  // Failure is tested first, so a help flag set before the mistake was met cannot turn the exit
  // code into 0. Next comes help, which wins when --version is given too.
  if (!read) {
    result.exitCode = 2;
    result.err = "voranthe: " + error + "\n";
  } else if (parsed.help) {
    result.exitCode = 0;
    result.out = Help();
  } else if (parsed.version) {
    result.exitCode = 0;
    result.out = VersionLine("voranthe") + "\n";
  } else {
    // exitCode stays at -1 here, which tells the caller to run the demo.
    result.options = std::move(parsed.options);
  }
  return result;
}
