// The --keys notation, shared by the window and the headless host.
#include "hosts/common/keyscript.h"

#include "machine/cp437.h"
#include "machine/keyboard.h"
#include "cli/hex_digit.h"

namespace {

// Reads \xNN at text[i]; returns the value or -1.
int HexEscape(const std::string& text, size_t i) {
  // The length test comes first, so an escape cut short gives -1 without a read past the end, even
  // when i equals text.size() after a final \x00.
  if (i + 4 > text.size() || text[i] != '\\' || text[i + 1] != 'x') return -1;
  const int hi = HexDigit(text[i + 2]), lo = HexDigit(text[i + 3]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

}  // namespace

uint8_t ScanCodeForCharacter(uint8_t ch) {
  static const char* kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static const uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x2C};
  static const char* kShifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  // The column found in either string is added to the row's first code: 'e' and 'E' are at index 2
  // of row 1, so 0x10 + 2 = 0x12. Only kRows ends the loop, so both strings of a row must stay
  // equally long.
  for (int r = 0; r < 4; ++r)
    for (int i = 0; kRows[r][i]; ++i)
      if (kRows[r][i] == char(ch) || kShifted[r][i] == char(ch)) return uint8_t(kFirst[r] + i);
  switch (ch) {
    case ' ':
      return 0x39;
    case 13:
      return 0x1C;
    case 27:
      return 0x01;
    case 8:
      return 0x0E;
    case 9:
      return 0x0F;
    case '\\':
    case '|':
      return 0x2B;
    default:
      return 0;
  }
}

bool ParseKeyScript(const std::string& text, std::vector<ScriptedKey>& keys, std::string& error) {
  keys.clear();
  for (size_t i = 0; i < text.size();) {
    KeyPress key;
    // A ^ before anything but C or c, or at the end, is typed as itself.
    if (text[i] == '^' && i + 1 < text.size() && (text[i + 1] == 'C' || text[i + 1] == 'c')) {
      key.ctrlBreak = true;
      i += 2;
    } else if (text[i] == '\\') {
      // A backslash always starts an escape, so typing one takes \x5C.
      const int value = HexEscape(text, i);
      if (value < 0) {
        error = "bad key escape at position " + std::to_string(i) + " (use \\xNN)";
        return false;
      }
      i += 4;
      // \x00\x48 becomes one key, with character 0 and scan code 0x48.
      if (value == 0) {
        const int scan = HexEscape(text, i);
        if (scan < 0) {
          error = "\\x00 must be followed by \\xNN, the key's scan code";
          return false;
        }
        i += 4;
        key.character = 0;
        key.scanCode = uint8_t(scan);
      } else {
        key.character = uint8_t(value);
        key.scanCode = ScanCodeForCharacter(key.character);
      }
    } else {
      key.character = uint8_t(text[i]);
      key.scanCode = ScanCodeForCharacter(key.character);
      ++i;
    }
    // The size is taken before the push, so the first key is due at 250 ms, the second at 500 ms.
    keys.push_back({int64_t(keys.size() + 1) * kKeyScriptIntervalNs, key});
  }
  return true;
}

void KeyScriptPump::TypeDue(int64_t nowNs, Keyboard& keyboard, std::vector<ScriptedKey>* typed) {
  // Stopping at the first key not yet due relies on ascending times; a late call pushes several
  // keys at once.
  while (next_ < keys_.size() && keys_[next_].atNs <= nowNs) {
    keyboard.Push(keys_[next_].key);
    if (typed) typed->push_back({nowNs, keys_[next_].key});
    ++next_;
  }
}
