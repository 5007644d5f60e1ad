// The programs' shared table of options: the paths of reading and of --help's option list that
// neither program's own command-line tests reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/option_table.h"

namespace {

// What the table below sets: each option with its value, in the order read.
struct Seen {
  std::vector<std::string> calls;
  bool flag = false;
};

using Options = OptionTable<Seen>;

// A setter that notes its option and value; it refuses the value "bad".
Options::Setter Note(const char* name) {
  return [name](Seen& seen, const std::string& value, std::string& error) {
    if (value == "bad") {
      error = std::string(name) + ": bad";
      return false;
    }
    seen.calls.push_back(std::string(name) + "=" + value);
    return true;
  };
}

const Options& Table() {
  static const Options kOptions = {
      {"--name", "NAME", "a value", Note("name")},
      {"--flag", nullptr, "a flag", Options::Flag(&Seen::flag)},
      {"--help", nullptr, "help", Note("help")},
  };
  return kOptions;
}

TEST(OptionTable, ReadsInOrderAndStopsAtTheFirstMistake) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> calls;  // the setters called, in order
    std::string error;               // empty: the whole line is right
  };
  const Case cases[] = {
      // A value is the next argument even when it looks like an option, and '=' splits at the first.
      {{"--name", "--flag", "--name=a=b", "--name="}, {"name=--flag", "name=a=b", "name="}, ""},
      {{"--flag", "-h", "--help"}, {"help=", "help="}, ""},
      // Only an argument starting with "--" has an inline value.
      {{"a=b"}, {}, "unknown option a=b (options: --name, --flag, --help)"},
      {{"-h=1"}, {}, "unknown option -h=1 (options: --name, --flag, --help)"},
      {{"--help=1"}, {}, "--help takes no value"},
      {{"--name=x", "--nope", "--name=y"}, {"name=x"}, "unknown option --nope (options: --name, --flag, --help)"},
      // A setter's own error is passed on as it is, and nothing after it is read.
      {{"--name", "bad", "--name=y"}, {}, "name: bad"},
      {{"--flag", "--name"}, {}, "--name needs a value (--name NAME)"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"program"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Seen seen;
    std::string error;
    EXPECT_EQ(Table().Parse(int(argv.size()), argv.data(), seen, error), c.error.empty()) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
    EXPECT_EQ(seen.calls, c.calls) << c.args[0];
  }
}

TEST(OptionTable, HelpWrapsEachDescriptionUnderItself) {
  const OptionTable<Seen> table = {
      {"--a", "V", "one two three four five", nullptr},
      {"--long-option", "VALUE", "fits", nullptr},
      {"--b", nullptr, "averyveryverylongword x", nullptr},
  };
  // Descriptions from column 12, lines shorter than 24 columns, at least 2 spaces before a description.
  EXPECT_EQ(table.List({12, 24, 2}),
            "  --a V     one two\n"
            "            three four\n"
            "            five\n"
            "  --long-option VALUE  fits\n"
            "  --b       averyveryverylongword\n"
            "            x\n");
  EXPECT_EQ(table.Names(), "--a, --long-option, --b");
}

}  // namespace
