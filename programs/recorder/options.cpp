// Reading the recorder's command line from one table of options, which also gives --help.
#include "programs/recorder/options.h"

#include "runtime/soundkit.h"
#include "driver/scene_names.h"
#include "cli/option_table.h"
#include "cli/values.h"
#include "hosts/headless/headless_host.h"

const std::vector<std::string_view> kSceneNames = CaptureSceneNames();

// The operation names in the same form as the scene names, so that Joined and Listed serve both
// lists.
const std::vector<std::string_view> kKitOperationNames(kKitOperations.begin(), kKitOperations.end());

namespace {

using Options = OptionTable<RecorderOptions>;

// --help's columns: the descriptions start in column 30 and wrap before column 100.
constexpr HelpLayout kHelpLayout = {30, 100, 2};

std::string Joined(const std::vector<std::string_view>& names) {
  std::string out;
  // The separator goes before each name but the first, so an empty list gives an empty string.
  for (const std::string_view name : names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

// Matches the whole name with its case: a prefix or another capitalisation is not found.
bool Listed(const std::vector<std::string_view>& names, const std::string& name) {
  for (const std::string_view known : names)
    if (known == name) return true;
  return false;
}

// Sets a string field.
auto Text(std::string RecorderOptions::*field) {
  // The setter keeps only the pointer to the member and gets the options object at each call, so
  // one function serves every plain string option. It accepts any text and never sets an error.
  return [field](RecorderOptions& o, const std::string& v, std::string&) {
    o.*field = v;
    return true;
  };
}

// The script is parsed here only to refuse a bad one while the command line is read. The parsed
// keys are dropped and the text itself is stored.
bool SetKeys(RecorderOptions& o, const std::string& v, std::string& error) {
  std::vector<HeadlessHost::ScriptedKey> keys;
  if (!ParseKeyScript(v, keys, error)) {
    error = "--keys: " + error;
    return false;
  }
  o.keys = v;
  return true;
}

// Checks the name before storing it, so a refused value leaves the scene as it was, and the
// message lists the names that would be accepted.
bool SetScene(RecorderOptions& o, const std::string& v, std::string& error) {
  if (!Listed(kSceneNames, v)) {
    error = "--scene: no scene " + v + " (scenes: " + Joined(kSceneNames) + ")";
    return false;
  }
  o.scene = v;
  return true;
}

// Reads seconds of demo time into ns: digits, then at most three decimals after a point.
bool ParseSeconds(const std::string& v, int64_t& ns) {
  const size_t point = v.find('.');
  uint64_t seconds = 0, fraction = 0;
  // Without a point, find gives npos and substr takes the whole value. The limit of 1000000000
  // seconds keeps the product below at 10^18 ns, which fits a signed 64-bit integer with room for
  // the fraction.
  if (!ParseUnsigned(std::string_view(v).substr(0, point), 1000000000, seconds)) return false;
  int64_t scale = 1000000000;
  if (point != std::string::npos) {
    const std::string_view decimals = std::string_view(v).substr(point + 1);
    // A point must be followed by one to three digits, so "12." and "1.2345" are both refused.
    if (decimals.empty() || decimals.size() > 3 || !ParseUnsigned(decimals, 999, fraction)) return false;
    // Scale becomes the nanoseconds that one unit of the last decimal is worth, so leading zeros
    // count. For "3.5" it is 100000000 and the result 3500000000 ns; for "3.05" the fraction is
    // also 5, but scale is 10000000 and the result 3050000000 ns.
    for (size_t i = 0; i < decimals.size(); ++i) scale /= 10;
  }
  ns = int64_t(seconds) * 1000000000 + int64_t(fraction) * scale;
  return true;
}

// Sets --from or --to: a name of kSceneNames, or seconds of demo time.
auto SetSpanMark(SpanMark RecorderOptions::*field, const char* option) {
  // The mark is built in a local and assigned only at the end, so a refused value leaves the field
  // untouched. The option's name is captured for the messages, as --from and --to share this code.
  return [field, option](RecorderOptions& o, const std::string& v, std::string& error) {
    SpanMark mark;
    // The text is kept as typed beside its meaning; an empty text is how the recorder's main code
    // tells that the option was not given.
    mark.text = v;
    // The first character alone decides how the value is read: an ASCII letter means a scene name,
    // anything else means seconds. A misspelt scene therefore gets the list of scenes rather than
    // a complaint about digits. Reading v[0] relies on the table refusing an empty value for these
    // options.
    const bool name = (v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z');
    if (name && !Listed(kSceneNames, v)) {
      error = std::string(option) + ": no scene " + v + " (scenes: " + Joined(kSceneNames) + ")";
      return false;
    }
    if (name) {
      mark.scene = v;
    } else if (!ParseSeconds(v, mark.ns)) {
      error = std::string(option) +
              " takes a scene's name or seconds of demo time (digits, at most 3 decimals: " + "12 or 3.5), not " + v;
      return false;
    }
    o.*field = mark;
    return true;
  };
}

bool SetHeap(RecorderOptions& o, const std::string& v, std::string& error) {
  uint64_t bytes = 0;
  // The limit is inclusive: 1ull << 32 is the 4294967296 that the message names.
  if (!ParseUnsigned(v, 1ull << 32, bytes)) {
    error = "--heap takes a number of bytes up to 4294967296, in digits alone";
    return false;
  }
  o.heapBytes = size_t(bytes);
  return true;
}

bool SetFault(RecorderOptions& o, const std::string& v, std::string& error) {
  // Splits at the first equals sign. Without one, op is the whole value, so a known operation
  // given alone passes the name check and is refused only at the code check below.
  const size_t eq = v.find('=');
  const std::string op = v.substr(0, eq);
  // Built before any check because both refusals use it, alone or after the unknown name.
  const std::string what = "--fail takes KITOP=CODE with a kit error code 0.." + std::to_string(kHighestKitError) +
                           " (operations: " + Joined(kKitOperationNames) + ")";
  if (!Listed(kKitOperationNames, op)) {
    // With nothing before the equals sign there is no name to quote, so "=3" gets the general
    // message only.
    error = (op.empty() ? what : "--fail: no kit operation " + op + "; " + what);
    return false;
  }
  uint64_t value = 0;
  // The test for npos must come first: npos + 1 wraps to 0, and the whole value would then be read
  // as the code.
  if (eq == std::string::npos || !ParseUnsigned(std::string_view(v).substr(eq + 1), kHighestKitError, value)) {
    error = what;
    return false;
  }
  // The faults are keyed by operation, so different operations add up, while a second code for the
  // same one would replace the first.
  o.faults[op] = uint16_t(value);
  return true;
}

// A video option, read by the video's own files.
Options::Option Video(const char* name, const char* value) {
  // The option's name is captured as a bare pointer and handed to SetVideoOption at each call, so
  // it must outlive the table; the string literals passed below do. The help text is looked up by
  // the same name.
  return {name, value, VideoOptionHelp(name), [name](RecorderOptions& o, const std::string& v, std::string& e) {
            return SetVideoOption(o.video, name, v, e);
          }};
}

const Options& Table() {
  // Built once, at the first call, and shared by the parser and the help, so an option added here
  // appears in both. Each entry gives the name, the value's placeholder (null for an option
  // without a value), the description and the setter that receives the value.
  static const Options kOptions = {
      {"--keys", "STR",
       "key presses typed one every 250 ms from the start (default 6): ^C is Ctrl+Break, \\xNN a key giving that "
       "character, \\x00\\xNN a key without a character with scan code NN; when the program waits for a key and "
       "none is left, the recorder stops with exit code 2",
       SetKeys, true},
      {"--frames", "DIR",
       "every displayed frame as an indexed PNG DIR/NNNNNN.png, and DIR/frames.tsv; PNGs named so (six or more "
       "digits) that an earlier run left in DIR are removed first, so the folder holds the frames its table lists",
       Text(&RecorderOptions::framesDir)},
      {"--scene", "NAME", "with --frames and --text: only frames displayed while scene NAME runs", SetScene},
      {"--from", "WHEN",
       "every output starts at WHEN: a scene's name as --scene takes it, meaning the moment the scene starts "
       "(its start on --timeline; Driver and Exit, which it does not list, at their first frame), or seconds of "
       "demo time (12, 3.5; at most 3 decimals); the frames and the sound are cut on the same instant",
       SetSpanMark(&RecorderOptions::from, "--from")},
      {"--to", "WHEN",
       "every output ends before WHEN, read as for --from: --to NAME ends where scene NAME starts; the run stops "
       "there (exit code 0, no Exit frame, no final screen); a --video holds the span too",
       SetSpanMark(&RecorderOptions::to, "--to")},
      {"--text", "FILE", "JSON Lines of the text screen, one per changed text-mode frame",
       Text(&RecorderOptions::textFile)},
      {"--audio", "FILE",
       "the sound card's output as a WAV file in the card's own format (with --from or --to: the samples that "
       "begin in the span, sample k beginning k / rate s after the card was opened)",
       Text(&RecorderOptions::audioFile)},
      {"--timeline", nullptr,
       "one line per scene on standard error: start_ms end_ms name (with --from or --to: the scenes that run in "
       "the span, cut to it)",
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
      {"--export-pictures", "DIR", "writes the embedded pictures as PCX files and exits",
       Text(&RecorderOptions::exportDir)},
      Video("--video", "FILE"),
      Video("--video-size", "WIDTHxHEIGHT"),
      Video("--fps", "N"),
      Video("--chroma", "420|444"),
      Video("--lossless", nullptr),
      Video("--preset", "web|archive"),
      {"--help", nullptr, "shows this help and exits", Options::Flag(&RecorderOptions::help)},
      {"--version", nullptr, "shows the version and exits", Options::Flag(&RecorderOptions::version)},
  };
  return kOptions;
}

}  // namespace

bool ParseRecorderOptions(int argc, const char* const* argv, RecorderOptions& options, std::string& error) {
  // The video options are finished only after the whole command line has been read, so the order
  // in which they were given does not matter to that step. When Parse fails, that step is skipped
  // and its error is the one reported.
  if (!Table().Parse(argc, argv, options, error)) return false;
  return FinishVideoOptions(options.video, error);
}

std::string RecorderHelp() {
  std::string out =
      "usage: voranthe-record [OPTION]...\n"
      "Runs the demo on a headless PC with a virtual clock and records what it shows and plays.\n"
      "Each option takes its value as --opt VALUE or --opt=VALUE; an empty value is refused but for --keys.\n\n";
  // The list comes from the table that parses the options; only the text around it is written by
  // hand and must be kept in step with the behaviour, the exit codes above all.
  out += Table().List(kHelpLayout);
  out +=
      "\nEvery output must be a file of its own, and none the music module. When one is standard\n"
      "output, the final text screen goes to standard error instead. A file that the run made and\n"
      "could not finish is removed; a file that was there before, a device or a link is not.\n"
      "\nExit codes: the program's own (0 at its end, or at the end of --to's span); 1 when a\n"
      "capture cannot be written or a thread cannot be started; 2 for a bad command line (outputs\n"
      "and a span that is empty or holds no frame included) or a key script that ran out; 129, 130\n"
      "or 143 when interrupted by SIGHUP, SIGINT or SIGTERM.\n";
  return out;
}
