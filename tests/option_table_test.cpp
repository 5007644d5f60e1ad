// The programs' shared table of options and its values: the paths of reading, of --help's option
// list and of the number and size grammar that neither program's own command-line tests reach.
#include "cli/option_table.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/values.h"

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
      {"--any", "TEXT", "a value that may be empty", Note("any"), true},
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
      {{"--name", "--flag", "--name=a=b", "--any="}, {"name=--flag", "name=a=b", "any="}, ""},
      {{"--flag", "-h", "--help", "--any", ""}, {"help=", "help=", "any="}, ""},
      // An empty value only where the option gives it a meaning, after '=' or as its own argument.
      {{"--name=x", "--name="}, {"name=x"}, "--name needs a non-empty value (--name NAME)"},
      {{"--name", ""}, {}, "--name needs a non-empty value (--name NAME)"},
      // Only an argument starting with "--" has an inline value.
      {{"a=b"}, {}, "unknown option a=b (options: --name, --flag, --help, --any)"},
      {{"-h=1"}, {}, "unknown option -h=1 (options: --name, --flag, --help, --any)"},
      {{"--help=1"}, {}, "--help takes no value"},
      {{"--name=x", "--nope", "--name=y"},
       {"name=x"},
       "unknown option --nope (options: --name, --flag, --help, --any)"},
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

TEST(OptionValues, NumbersAreDigitsAloneWithinTheirLimit) {
  struct Case {
    const char* text;
    uint64_t max;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"0", 10, true, 0},
      {"10", 10, true, 10},
      {"007", 10, true, 7},
      {"11", 10, false, 0},
      {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, false, 0},  // one past 64 bits: no wrap-around
      {"99999999999999999999999", 4096, false, 0},
      {"", 10, false, 0},
      {"+3", 10, false, 0},
      {"-0", 10, false, 0},
      {" 5", 10, false, 0},
      {"5 ", 10, false, 0},
      {"0x5", 10, false, 0},
      {"5k", 10, false, 0},
  };
  for (const Case& c : cases) {
    uint64_t value = 12345;
    EXPECT_EQ(ParseUnsigned(c.text, c.max, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
  }
}

TEST(OptionValues, SizesAreTwoNumbersWithAnXWithinTheLimits) {
  const SizeLimits limits = {320, 240, 4096, 3072};
  const std::string malformed = " is not WIDTHxHEIGHT (for example 1280x960)";
  const std::string outside = " is outside 320x240 to 4096x3072";
  struct Case {
    const char* text;
    int width, height;  // 0 x 0: refused with error
    std::string error;
  } cases[] = {
      {"640x480", 640, 480, ""},
      {"640X480", 640, 480, ""},
      {"320x240", 320, 240, ""},
      {"4096x3072", 4096, 3072, ""},
      {"319x240", 0, 0, "319x240" + outside},
      {"4097x100000", 0, 0, "4097x100000" + outside},
      // Sides too large for any integer type are out of range, not wrapped into a small number.
      {"4294967296x3221225472", 0, 0, "4294967296x3221225472" + outside},
      {"99999999999999999999999x480", 0, 0, "99999999999999999999999x480" + outside},
      {"", 0, 0, "''" + malformed},
      {"640", 0, 0, "'640'" + malformed},
      {"640x", 0, 0, "'640x'" + malformed},
      {"x480", 0, 0, "'x480'" + malformed},
      {"640x480x2", 0, 0, "'640x480x2'" + malformed},
      {" 640x480", 0, 0, "' 640x480'" + malformed},
      {"640 x 480", 0, 0, "'640 x 480'" + malformed},
      {"640x480 ", 0, 0, "'640x480 '" + malformed},
      {"+640x480", 0, 0, "'+640x480'" + malformed},
      {"640x+480", 0, 0, "'640x+480'" + malformed},
      {"-640x-480", 0, 0, "'-640x-480'" + malformed},
  };
  for (const Case& c : cases) {
    int width = 0, height = 0;
    std::string error;
    EXPECT_EQ(ParseSize(c.text, limits, width, height, error), c.error.empty()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(height, c.height) << c.text;
  }
}

}  // namespace
