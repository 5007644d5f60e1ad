// The window program's command line, read with CLI11.
#include "driver/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

#include "version.h"

namespace {

// The window's size limits: the smallest window the program keeps, the largest texture side.
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 240;
constexpr int kMaxWindowSide = 16384;

// What --help prints: every option and every key of the window.
constexpr const char* kHelp =
    "Usage: voranthe [OPTIONS]\n"
    "\n"
    "VORANTHE, a real-time audiovisual demo for a DOS PC with VGA and a sound card (ZAQ, 1995),\n"
    "in a window. It starts on the sound card's setup screen.\n"
    "\n"
    "Options (--opt VALUE or --opt=VALUE):\n"
    "  --fullscreen          start in full screen (Alt+Enter leaves it)\n"
    "  --window WIDTHxHEIGHT the window's first size in pixels, from 320x240 (default: the\n"
    "                        largest of 1920x1440, 1280x960, 960x720, 640x480 the desktop fits)\n"
    "  --keys STR            keys typed one every 250 ms from the start, as with voranthe-record:\n"
    "                        each character one key, ^C Ctrl+Break, \\xNN the key giving the\n"
    "                        character NN, \\x00\\xNN the key without a character with scan code\n"
    "                        NN; --keys 6 detects the sound card\n"
    "  --module FILE         the music module to play instead of voranthe.s3m\n"
    "  --stats               at exit, on stderr: the frames the emulated display showed, how many\n"
    "                        changed the picture, were presented, never reached the window\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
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
    "                        $XDG_PICTURES_DIR, else in the current folder; its path on stderr\n"
    "  Escape                ends the demo at once (exit code 255)\n"
    "\n"
    "The music module voranthe.s3m is looked for in the current folder, beside the program and\n"
    "in ../share/voranthe from the program's folder.\n"
    "\n"
    "Exit codes: 0 at the normal end; 1 when there is no display, or the sound or the music\n"
    "cannot be set up; 2 for a mistake on the command line; 203 when the emulated memory runs\n"
    "out; 255 when the demo is ended by the user.\n";

// Gives -1 for anything but one to nine digits. Nine digits reach at most 999999999, which fits a
// 32-bit int, so atoi cannot overflow.
int ParseSide(const std::string& text) {
  if (text.empty() || text.size() > 9) return -1;
  for (char c : text)
    if (c < '0' || c > '9') return -1;
  return std::atoi(text.c_str());
}

}  // namespace

// The space and VORANTHE_VERSION are joined as adjacent literals, so the macro must be a string
// literal. No newline is added; the caller does that.
std::string VersionLine(const std::string& program) { return program + " " VORANTHE_VERSION; }

bool ParseWindowSize(const std::string& text, int minWidth, int minHeight, int& width, int& height,
                     std::string& error) {
  // Only the first x divides the text: "1x2x3" leaves "2x3" as the height, which ParseSide
  // refuses. Without an x both sides become -1.
  const size_t x = text.find_first_of("xX");
  const int w = x == std::string::npos ? -1 : ParseSide(text.substr(0, x));
  const int h = x == std::string::npos ? -1 : ParseSide(text.substr(x + 1));
  // Form is judged before range, so "abc" is told the syntax and "10x10" the limits. A side of 0
  // has the right form and is left to the range test.
  if (w < 0 || h < 0) {
    error = "'" + text + "' is not WIDTHxHEIGHT (for example 1280x960)";
    return false;
  }
  if (w < minWidth || h < minHeight || w > kMaxWindowSide || h > kMaxWindowSide) {
    error = "the window must be from " + std::to_string(minWidth) + "x" + std::to_string(minHeight) +
            " to " + std::to_string(kMaxWindowSide) + "x" + std::to_string(kMaxWindowSide) + " pixels";
    return false;
  }
  // Written only once both sides have passed, so the caller's size is untouched on failure.
  width = w;
  height = h;
  return true;
}

// Works in a fixed order: CLI11 splits the arguments, then help or version answers, then the texts
// of --window and --keys are checked. exitCode is assigned only where the program has to end
// without running; out or err then holds what to print.
CommandLine ParseWindowCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  // A reference into result, so the flags CLI11 sets through it are already in what is returned.
  WindowOptions& o = result.options;
  // CLI11 writes to these variables during parse, so they must live at least until it returns.
  std::string window, keys, module;

  // The help is our own text; CLI11 reads the options.
  CLI::App app("VORANTHE", "voranthe");
  // Called without a name, this removes CLI11's built-in help flag. Otherwise registering
  // "-h,--help" below would clash with it.
  app.set_help_flag();
  bool help = false, version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.add_flag("--fullscreen", o.fullscreen);
  // Bound as plain text: CLI11 only makes sure a value is there, and ParseWindowSize judges it
  // later.
  app.add_option("--window", window)->type_name("WIDTHxHEIGHT");
  app.add_option("--keys", keys)->type_name("STR");
  app.add_option("--module", module)->type_name("FILE");
  app.add_flag("--stats", o.stats);

  // CLI11 reports a bad command line, such as an unknown option or a missing value, by throwing.
  // It is turned into exit code 2 here, so callers need not handle its exceptions.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    result.exitCode = 2;
    result.err = std::string("voranthe: ") + e.what() + "\nvoranthe --help lists the options.\n";
    return result;
  }
  // Tested before the values are checked, so "--help --window abc" still shows the help. With both
  // flags given, help wins.
  if (help || version) {
    result.exitCode = 0;
    result.out = help ? kHelp : VersionLine("voranthe") + "\n";
    return result;
  }
  std::string error;
  // The text is empty when --window is not given; the size in the options then keeps its initial
  // value.
  if (!window.empty() &&
      !ParseWindowSize(window, kMinWindowWidth, kMinWindowHeight, o.windowWidth, o.windowHeight, error)) {
    result.exitCode = 2;
    result.err = "voranthe: --window: " + error + "\n";
    return result;
  }
  // This runs without --keys too, with an empty text, so ParseKeyScript must accept one or every
  // plain start would end with code 2.
  if (!ParseKeyScript(keys, o.keys, error)) {
    result.exitCode = 2;
    result.err = "voranthe: --keys: " + error + "\n";
    return result;
  }
  // Passed on as typed, without looking for the file; it is empty when --module is not given.
  o.module = module;
  return result;
}
