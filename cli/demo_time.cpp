// The command line's times of day and moments of the demo.
#include "cli/demo_time.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The two-digit number at text[at], at most max; -1 when it is none.
int TwoDigits(const std::string& text, size_t at, int max) {
  // The length is tested first, so a text that is too short gives -1 without being read past its
  // end.
  if (at + 2 > text.size() || !Digit(text[at]) || !Digit(text[at + 1])) return -1;
  const int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  return value <= max ? value : -1;
}

}  // namespace

bool ParseTimeOfDay(const std::string& text, double& seconds, std::string& error) {
  const int h = TwoDigits(text, 0, 23), m = TwoDigits(text, 3, 59), s = TwoDigits(text, 6, 59),
            c = TwoDigits(text, 9, 99);
  // TwoDigits checks its own bounds, so it can run before this test; the size check in front
  // guards the separators' indexes. "01:02:03.50" passes and gives 3600 + 120 + 3 + 0.5 = 3723.5.
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.' || h < 0 || m < 0 || s < 0 || c < 0) {
    error = "'" + text + "' is not a time of day HH:MM:SS.cc (00:00:00.00 to 23:59:59.99)";
    return false;
  }
  seconds = h * 3600.0 + m * 60.0 + s + c / 100.0;
  return true;
}

bool ParseDemoSeconds(const std::string& text, int64_t& ns, std::string& error) {
  size_t i = 0;
  int64_t whole = 0;
  while (i < text.size() && Digit(text[i]) && whole < 1000000) whole = whole * 10 + (text[i++] - '0');
  const size_t wholeDigits = i;
  int64_t fraction = 0, scale = 1000000000;
  if (i < text.size() && text[i] == '.') {
    ++i;
    size_t digits = 0;
    // For "3.5" scale drops to 100000000 and fraction becomes 500000000. A fourth decimal stays
    // unread, so the test at the end refuses it.
    while (i < text.size() && Digit(text[i]) && digits < 3) {
      scale /= 10;
      fraction += (text[i++] - '0') * scale;
      ++digits;
    }
    // A point without decimals ("3.") moves i past the end, which fails that same test.
    if (digits == 0) i = text.size() + 1;
  }
  if (wholeDigits == 0 || i != text.size() || whole >= 1000000) {
    error = "'" + text + "' is not a number of seconds (such as 12 or 3.5)";
    return false;
  }
  // whole is at most 999999 here, so the product fits easily in 64 bits.
  ns = whole * 1000000000 + fraction;
  return true;
}
