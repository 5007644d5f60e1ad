// Reading a command line against a table of options, and the table's part of --help.
#include "cli/option_table.h"

#include <algorithm>

std::string OptionNames(const std::vector<OptionText>& options) {
  std::string out;
  for (const OptionText& option : options) out += (out.empty() ? "" : ", ") + std::string(option.name);
  return out;
}

std::string OptionList(const std::vector<OptionText>& options, const HelpLayout& layout) {
  std::string out;
  for (const OptionText& option : options) {
    std::string line = std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
    // With indent 20 and gap 2, "  --stats" (9 characters) is padded to 20. A name and value 25
    // characters wide push their description to column 27, while its further lines still start at
    // 20.
    line.resize(std::max(line.size() + layout.gap, layout.indent), ' ');
    // The description wrapped under itself; a line holds at least one word, even after a name
    // and value too wide for it.
    std::string word;
    bool lineHasWord = false;
    // The added space ends the last word, so the loop needs no extra step after it.
    for (const char c : std::string(option.help) + " ") {
      if (c != ' ') {
        word += c;
        continue;
      }
      if (line.size() + word.size() > layout.width && lineHasWord) {
        line.pop_back();  // the space after the last word
        out += line + "\n";
        line = std::string(layout.indent, ' ');
      }
      line += word + " ";
      word.clear();
      lineHasWord = true;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

bool ReadOptions(int argc, const char* const* argv, const std::vector<OptionText>& options,
                 const std::function<bool(size_t, const std::string&, std::string&)>& set, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h") arg = "--help";
    std::string value;
    const size_t eq = arg.find('=');
    // Only arguments beginning with "--" are split, and at the first '=': "--keys=a=b" has the
    // value "a=b", while "-h=1" stays whole and is unknown.
    const bool inlineValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inlineValue) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const auto option = std::find_if(options.begin(), options.end(),
                                     [&](const OptionText& known) { return arg == known.name; });
    if (option == options.end()) {
      error = "unknown option " + arg + " (options: " + OptionNames(options) + ")";
      return false;
    }
    if (!option->value && inlineValue) {
      error = arg + " takes no value";
      return false;
    }
    if (option->value && !inlineValue) {
      if (i + 1 >= argc) {
        error = arg + " needs a value (" + arg + " " + option->value + ")";
        return false;
      }
      // The next argument is taken whatever it looks like, so "--window --stats" makes "--stats"
      // the window's value.
      value = argv[++i];
    }
    if (option->value && value.empty() && !option->mayBeEmpty) {
      error = arg + " needs a non-empty value (" + arg + " " + option->value + ")";
      return false;
    }
    // The index is the position in options, so a caller's own table must keep the same order. What
    // earlier options have set stays set when a later one fails.
    if (!set(size_t(option - options.begin()), value, error)) return false;
  }
  return true;
}
