// A program's command line as one table of options: reading --opt VALUE and --opt=VALUE, the
// mistakes it names, and the option list of --help. Both programs (the window program in driver/
// and the recorder in tools/recorder/) read theirs with it, so it sits in a folder of its own
// beneath every layer: it needs only the standard library, and any program may include it
// without a lower layer reaching up into a program's folder.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// What --help shows of an option: its name, the name of its value (nullptr: it takes none) and
// what it does; and whether an empty value means something (most options refuse one).
struct OptionText {
  const char* name;
  const char* value;
  const char* help;
  bool mayBeEmpty = false;
};

// --help's columns for the option list.
struct HelpLayout {
  // The descriptions start in this column, and wrap before width columns.
  size_t indent, width;
  // The fewest spaces between an option's name and value and its description.
  size_t gap;
};

// The names of the options, comma-separated, as the error for an unknown option lists them.
std::string OptionNames(const std::vector<OptionText>& options);

// One line per option ("  --name VALUE" then its description wrapped under itself), each
// ending with a newline.
std::string OptionList(const std::vector<OptionText>& options, const HelpLayout& layout);

// Reads the arguments after argv[0] against the options: "-h" is --help; an option's value is
// the next argument or follows its '='. Calls set(index of the option, value, error) for each
// option in order. False at the first mistake (an unknown option, a value given to an option
// that takes none, a missing value, an empty value where the option does not allow one, or set
// returning false) with a one-line error without the program's name.
bool ReadOptions(int argc, const char* const* argv, const std::vector<OptionText>& options,
                 const std::function<bool(size_t, const std::string&, std::string&)>& set, std::string& error);

// A table of options over what they set, Target.
template <class Target>
class OptionTable {
 public:
  // What an option sets from its value (empty for an option without one): false and an error
  // when the value is not right.
  using Setter = std::function<bool(Target&, const std::string&, std::string&)>;
  struct Option {
    const char* name;
    const char* value;
    const char* help;
    Setter set;
    // An empty value is a setting of its own (--keys= types no key); otherwise it is refused.
    bool mayBeEmpty = false;
  };

  OptionTable(std::initializer_list<Option> options) : options_(options) {
    for (const Option& option : options_) texts_.push_back({option.name, option.value, option.help, option.mayBeEmpty});
  }

  // ReadOptions, setting target.
  bool Parse(int argc, const char* const* argv, Target& target, std::string& error) const {
    return ReadOptions(
        argc, argv, texts_,
        [&](size_t index, const std::string& value, std::string& e) { return options_[index].set(target, value, e); },
        error);
  }
  std::string Names() const { return OptionNames(texts_); }
  std::string List(const HelpLayout& layout) const { return OptionList(texts_, layout); }

  // The setter of an option without a value that sets a flag to value.
  static Setter Flag(bool Target::*field, bool value = true) {
    return [field, value](Target& target, const std::string&, std::string&) {
      target.*field = value;
      return true;
    };
  }

 private:
  // The options in the order --help shows them, and what --help shows of each.
  std::vector<Option> options_;
  std::vector<OptionText> texts_;
};
