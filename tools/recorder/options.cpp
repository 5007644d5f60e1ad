// Reading the recorder's command line from one table of options, which also gives --help.
#include "tools/recorder/options.h"

#include <cstdlib>

#include "cli/option_table.h"
#include "hosts/host_headless.h"
#include "runtime/soundkit.h"

// Turns the command line into a RecorderOptions and prints the help from the same table. Each
// table row pairs an option with a setter that checks the value, stores it and returns true, or
// fills the error text and returns false. Setters write to the options only after their checks
// pass. The name lists serve both to check values and to spell out the choices in error messages.
// Once the whole line is read, the video settings get a final step of their own.
const std::vector<std::string_view> kSceneNames = {
    "Driver",       "SetupScreen",   "IntroCaptions", "DotTunnelA",          "ShadedCube",   "DotTunnelC",
    "PlasmaScene",  "DotTunnelB",    "RandomDotLogoScene", "LogoBuildUp",    "CloseUpSlide", "PortraitSlide",
    "CostumeSlide", "SeatedSlide",   "StageSlide",    "CreditsScene",        "GuruMeditationScene",
    "ClosingScene", "Exit",
};

// The keys that --fail accepts. A name has to match exactly, case included, and becomes the key in
// the faults map that main hands to the Pc.
const std::vector<std::string_view> kKitOperationNames = {
    "DeviceClose",  "DeviceCloseChannels", "DeviceDetect", "DeviceInit",        "DeviceOpenChannels",
    "EmsClose",     "EmsOpen",             "KitAlloc",     "KitFree",           "PlayerAttachTimer",
    "PlayerClose",  "PlayerDetachTimer",   "PlayerFree",   "PlayerIdentify",    "PlayerInit",
    "PlayerLoad",   "PlayerStart",         "PlayerStop",   "TimerClose",        "TimerOpen",
};

namespace {

using Options = OptionTable<RecorderOptions>;

// --help's columns: the descriptions start in column 30 and wrap before column 100.
constexpr HelpLayout kHelpLayout = {30, 100, 2};

std::string Joined(const std::vector<std::string_view>& names) {
  std::string out;
  // An empty result marks the first name, so separators fall only between names: "A" and "B" give
  // "A, B".
  for (const std::string_view name : names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

bool Listed(const std::vector<std::string_view>& names, const std::string& name) {
  for (const std::string_view known : names)
    if (known == name) return true;
  return false;
}

// Sets a string field.
auto Text(std::string RecorderOptions::*field) {
  // The lambda copies the member pointer, so one function serves every string option. It accepts
  // any text, and a repeated option overwrites the earlier value.
  return [field](RecorderOptions& o, const std::string& v, std::string&) {
    o.*field = v;
    return true;
  };
}

bool SetKeys(RecorderOptions& o, const std::string& v, std::string& error) {
  // Parsed here only to reject a bad script before anything starts. The keys are dropped and the
  // text is kept, which main parses again without looking at the result.
  std::vector<HeadlessHost::ScriptedKey> keys;
  if (!ParseKeyScript(v, keys, error)) {
    error = "--keys: " + error;
    return false;
  }
  o.keys = v;
  return true;
}

bool SetScene(RecorderOptions& o, const std::string& v, std::string& error) {
  if (!Listed(kSceneNames, v)) {
    error = "--scene: no scene " + v + " (scenes: " + Joined(kSceneNames) + ")";
    return false;
  }
  // main compares this with each frame's scene name, and an empty string lets every frame through.
  // The video is not filtered by it.
  o.scene = v;
  return true;
}

bool SetHeap(RecorderOptions& o, const std::string& v, std::string& error) {
  char* end = nullptr;
  const unsigned long long bytes = std::strtoull(v.c_str(), &end, 10);
  // strtoull takes a minus sign and wraps, so "-18446744073709551615" would come out as 1; hence
  // the test of the first character. An empty value would read as 0, and *end catches trailing
  // text such as "400k". A number too large for the type comes back as the maximum, which the 4
  // GiB bound refuses.
  if (v.empty() || v[0] == '-' || *end || bytes > (1ull << 32)) {
    error = "--heap takes a number of bytes";
    return false;
  }
  o.heapBytes = size_t(bytes);
  return true;
}

bool SetFault(RecorderOptions& o, const std::string& v, std::string& error) {
  const size_t eq = v.find('=');
  // Without '=', eq is npos and the whole value becomes the operation name. For "EmsOpen=0", eq is
  // 7, op is "EmsOpen" and the code starts at index 8.
  const std::string op = v.substr(0, eq);
  const std::string what = "--fail takes KITOP=CODE with a kit error code 0.." + std::to_string(kHighestKitError) +
                           " (operations: " + Joined(kKitOperationNames) + ")";
  if (!Listed(kKitOperationNames, op)) {
    // An empty name, as in "=1", gets only the general usage text, as there is nothing to quote.
    error = (op.empty() ? what : "--fail: no kit operation " + op + "; " + what);
    return false;
  }
  char* end = nullptr;
  // A missing '=' is treated like an empty code, so "EmsOpen" and "EmsOpen=" both fail below.
  const char* code = eq == std::string::npos ? "" : v.c_str() + eq + 1;
  const unsigned long value = std::strtoul(code, &end, 10);
  // The !*code test is needed because strtoul returns 0 for an empty string, and 0 is a valid
  // code.
  if (!*code || *code == '-' || *end || value > kHighestKitError) {
    error = what;
    return false;
  }
  // Options for different operations add up; for the same operation the last one wins.
  o.faults[op] = uint16_t(value);
  return true;
}

// A video option, read by the video's own files.
Options::Option Video(const char* name, const char* value) {
  // The lambda keeps the name pointer, not a copy, so name must outlive the table. The string
  // literals passed below do.
  return {name, value, VideoOptionHelp(name), [name](RecorderOptions& o, const std::string& v, std::string& e) {
            return SetVideoOption(o.video, name, v, e);
          }};
}

const Options& Table() {
  // Built on the first call and kept for the life of the program. A null value name marks an
  // option that takes no value.
  static const Options kOptions = {
      {"--keys", "STR",
       "key presses typed one every 250 ms from the start (default 6): ^C is Ctrl+Break, \\xNN a key giving that "
       "character, \\x00\\xNN a key without a character with scan code NN; when the program waits for a key and "
       "none is left, the recorder stops with exit code 2",
       SetKeys},
      {"--frames", "DIR", "every displayed frame as an indexed PNG DIR/NNNNNN.png, and DIR/frames.tsv",
       Text(&RecorderOptions::framesDir)},
      {"--scene", "NAME", "with --frames and --text: only frames displayed while scene NAME runs", SetScene},
      {"--text", "FILE", "JSON Lines of the text screen, one per changed text-mode frame",
       Text(&RecorderOptions::textFile)},
      {"--audio", "FILE", "the sound card's output as a WAV file in the card's own format",
       Text(&RecorderOptions::audioFile)},
      {"--timeline", nullptr, "one line per scene on standard error: start_ms end_ms name",
       Options::Flag(&RecorderOptions::timeline)},
      {"--stats", nullptr, "demo time, wall time, speed, frames, peak heap and peak memory on standard error",
       Options::Flag(&RecorderOptions::stats)},
      {"--no-audio-device", nullptr, "no audio output: autodetection finds only the silent device",
       Options::Flag(&RecorderOptions::audioDevice, false)},
      {"--heap", "BYTES", "the size of the emulated heap (default 409600)", SetHeap},
      {"--fail", "KITOP=CODE", "that sound-kit operation returns that kit error code every time", SetFault},
      {"--module", "FILE",
       "the music module to play (default: voranthe.s3m in the current directory, beside the program, or in "
       "../share/voranthe from it)",
       Text(&RecorderOptions::moduleFile)},
      {"--export-pictures", "DIR", "writes the nine embedded pictures as PCX files and exits",
       Text(&RecorderOptions::exportDir)},
      Video("--video", "FILE"), Video("--video-size", "WxH"), Video("--fps", "N"), Video("--chroma", "420|444"),
      Video("--lossless", nullptr), Video("--preset", "web|archive"),
      {"--help", nullptr, "shows this help and exits", Options::Flag(&RecorderOptions::help)},
      {"--version", nullptr, "shows the version and exits", Options::Flag(&RecorderOptions::version)},
  };
  return kOptions;
}

}  // namespace

bool ParseRecorderOptions(int argc, const char* const* argv, RecorderOptions& options, std::string& error) {
  if (!Table().Parse(argc, argv, options, error)) return false;
  // Runs only after every option has been read, so it sees the video settings complete whatever
  // their order. On failure options may be partly filled, and main exits with 2 without using
  // them, even if --help was among them.
  return FinishVideoOptions(options.video, error);
}

std::string RecorderHelp() {
  std::string out =
      "usage: voranthe-record [OPTION]...\n"
      "Runs the demo on a headless PC with a virtual clock and records what it shows and plays.\n"
      "Each option takes its value as --opt VALUE or --opt=VALUE.\n\n";
  out += Table().List(kHelpLayout);
  // Keep this in step with main, which returns 128 plus the signal number: SIGINT is 2, giving
  // 130, and SIGTERM is 15, giving 143.
  out += "\nExit codes: the program's own (0 at its end); 1 when a capture cannot be written; 2 for a bad\n"
         "command line or a key script that ran out; 130 or 143 when interrupted by SIGINT or SIGTERM.\n";
  return out;
}
