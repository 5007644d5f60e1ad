// Reading the recorder's command line from one table of options, which also gives --help.
#include "tools/recorder/options.h"

#include <cstdlib>
#include <functional>

#include "hosts/host_headless.h"
#include "runtime/soundkit.h"

const std::vector<std::string_view> kSceneNames = {
    "Driver",       "SetupScreen",   "IntroCaptions", "DotTunnelA",          "ShadedCube",   "DotTunnelC",
    "PlasmaScene",  "DotTunnelB",    "RandomDotLogoScene", "LogoBuildUp",    "CloseUpSlide", "PortraitSlide",
    "CostumeSlide", "SeatedSlide",   "StageSlide",    "CreditsScene",        "GuruMeditationScene",
    "ClosingScene", "Exit",
};

const std::vector<std::string_view> kKitOperationNames = {
    "DeviceClose",  "DeviceCloseChannels", "DeviceDetect", "DeviceInit",        "DeviceOpenChannels",
    "EmsClose",     "EmsOpen",             "KitAlloc",     "KitFree",           "PlayerAttachTimer",
    "PlayerClose",  "PlayerDetachTimer",   "PlayerFree",   "PlayerIdentify",    "PlayerInit",
    "PlayerLoad",   "PlayerStart",         "PlayerStop",   "TimerClose",        "TimerOpen",
};

namespace {

// One option: its name, the name of its value (nullptr: it takes none), what it does, and what
// it sets (false and an error when the value is not right).
struct Option {
  const char* name;
  const char* value;
  const char* help;
  std::function<bool(RecorderOptions&, const std::string&, std::string&)> set;
};

std::string Joined(const std::vector<std::string_view>& names) {
  std::string out;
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
  return [field](RecorderOptions& o, const std::string& v, std::string&) {
    o.*field = v;
    return true;
  };
}

// Sets a flag.
auto Flag(bool RecorderOptions::*field, bool value = true) {
  return [field, value](RecorderOptions& o, const std::string&, std::string&) {
    o.*field = value;
    return true;
  };
}

bool SetKeys(RecorderOptions& o, const std::string& v, std::string& error) {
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
  o.scene = v;
  return true;
}

bool SetHeap(RecorderOptions& o, const std::string& v, std::string& error) {
  char* end = nullptr;
  const unsigned long long bytes = std::strtoull(v.c_str(), &end, 10);
  if (v.empty() || v[0] == '-' || *end || bytes > (1ull << 32)) {
    error = "--heap takes a number of bytes";
    return false;
  }
  o.heapBytes = size_t(bytes);
  return true;
}

bool SetFault(RecorderOptions& o, const std::string& v, std::string& error) {
  const size_t eq = v.find('=');
  const std::string op = v.substr(0, eq);
  const std::string what = "--fail takes KITOP=CODE with a kit error code 0.." + std::to_string(kHighestKitError) +
                           " (operations: " + Joined(kKitOperationNames) + ")";
  if (!Listed(kKitOperationNames, op)) {
    error = (op.empty() ? what : "--fail: no kit operation " + op + "; " + what);
    return false;
  }
  char* end = nullptr;
  const char* code = eq == std::string::npos ? "" : v.c_str() + eq + 1;
  const unsigned long value = std::strtoul(code, &end, 10);
  if (!*code || *code == '-' || *end || value > kHighestKitError) {
    error = what;
    return false;
  }
  o.faults[op] = uint16_t(value);
  return true;
}

bool SetVideoSize(RecorderOptions& o, const std::string& v, std::string& error) {
  if (!ParseVideoSize(v, o.video.width, o.video.height, error)) return false;
  o.videoSized = true;
  return true;
}

const std::vector<Option>& Options() {
  static const std::vector<Option> kOptions = {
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
       Flag(&RecorderOptions::timeline)},
      {"--stats", nullptr, "demo time, wall time, speed, frames, peak heap and peak memory on standard error",
       Flag(&RecorderOptions::stats)},
      {"--no-audio-device", nullptr, "no audio output: autodetection finds only the silent device",
       Flag(&RecorderOptions::audioDevice, false)},
      {"--heap", "BYTES", "the size of the emulated heap (default 409600)", SetHeap},
      {"--fail", "KITOP=CODE", "that sound-kit operation returns that kit error code every time", SetFault},
      {"--module", "FILE",
       "the music module to play (default: voranthe.s3m in the current directory, beside the program, or in "
       "../share/voranthe from it)",
       Text(&RecorderOptions::moduleFile)},
      {"--export-pictures", "DIR", "writes the nine embedded pictures as PCX files and exits",
       Text(&RecorderOptions::exportDir)},
      {"--video", "FILE",
       "writes the run as a video: .mp4 (H.264 and AAC), .mkv (H.264 and FLAC), .webm (VP9 and Opus)",
       [](RecorderOptions& o, const std::string& v, std::string&) {
         o.video.path = v;
         return true;
       }},
      {"--video-size", "WxH", "with --video: the picture's size, 4:3 (default 1440x1080)", SetVideoSize},
      {"--lossless", nullptr, "with --video: FFV1 and FLAC in an .mkv, for archiving",
       [](RecorderOptions& o, const std::string&, std::string&) {
         o.video.lossless = true;
         return true;
       }},
      {"--help", nullptr, "shows this help and exits", Flag(&RecorderOptions::help)},
      {"--version", nullptr, "shows the version and exits", Flag(&RecorderOptions::version)},
  };
  return kOptions;
}

std::string OptionNames() {
  std::string out;
  for (const Option& option : Options()) out += (out.empty() ? "" : ", ") + std::string(option.name);
  return out;
}

}  // namespace

bool ParseRecorderOptions(int argc, const char* const* argv, RecorderOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h") arg = "--help";
    std::string value;
    const size_t eq = arg.find('=');
    const bool inline_value = arg.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inline_value) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const Option* option = nullptr;
    for (const Option& known : Options())
      if (arg == known.name) option = &known;
    if (!option) {
      error = "unknown option " + arg + " (options: " + OptionNames() + ")";
      return false;
    }
    if (!option->value && inline_value) {
      error = arg + " takes no value";
      return false;
    }
    if (option->value && !inline_value) {
      if (i + 1 >= argc) {
        error = arg + " needs a value (" + arg + " " + option->value + ")";
        return false;
      }
      value = argv[++i];
    }
    if (!option->set(options, value, error)) return false;
  }
  if (options.video.path.empty() && (options.videoSized || options.video.lossless)) {
    error = "--video-size and --lossless need --video FILE";
    return false;
  }
  return true;
}

std::string RecorderHelp() {
  std::string out =
      "usage: voranthe-record [OPTION]...\n"
      "Runs the demo on a headless PC with a virtual clock and records what it shows and plays.\n"
      "Each option takes its value as --opt VALUE or --opt=VALUE.\n\n";
  for (const Option& option : Options()) {
    std::string head = std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
    head.resize(std::max<size_t>(head.size() + 2, 30), ' ');
    // The description wrapped at 100 columns, under itself.
    std::string line = head;
    std::string word;
    const std::string help = std::string(option.help) + " ";
    for (const char c : help) {
      if (c != ' ') {
        word += c;
        continue;
      }
      if (line.size() + word.size() > 100 && line.size() > 30) {
        line.pop_back();  // the space after the last word
        out += line + "\n";
        line = std::string(30, ' ');
      }
      line += word + " ";
      word.clear();
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  out += "\nExit codes: the program's own (0 at its end); 1 when a capture cannot be written; 2 for a bad\n"
         "command line or a key script that ran out; 130 or 143 when interrupted by SIGINT or SIGTERM.\n";
  return out;
}
