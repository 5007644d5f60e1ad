// Which PC key a key of the machine's keyboard is (by its USB HID usage, which SDL's scancodes
// are), and typed UTF-8 text as code points: the window's keyboard rules, which need no SDL.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc_keys {

// PC scan codes as the BIOS puts them in the keyboard buffer, by SDL scancode (the USB HID
// usage of the key): letters, digits, punctuation, the control keys, the function and
// cursor keys, the keypad. 0: the key has no PC scan code of its own.
inline constexpr std::array<uint8_t, 101> kPcScanCodes = {
    0x00, 0x00, 0x00, 0x00,                                      // (none)
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24,  // A-J
    0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14,  // K-T
    0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                          // U-Z
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,  // 1-9, 0
    0x1C, 0x01, 0x0E, 0x0F, 0x39,                                // Enter Esc Backspace Tab Space
    0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29,        // - = [ ] \ # ; ' `
    0x33, 0x34, 0x35, 0x3A,                                      // , . / CapsLock
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,  // F1-F10
    0x85, 0x86,                                                  // F11 F12
    0x00, 0x46, 0x00,                                            // PrtSc ScrollLock Pause
    0x52, 0x47, 0x49, 0x53, 0x4F, 0x51,                          // Ins Home PgUp Del End PgDn
    0x4D, 0x4B, 0x50, 0x48,                                      // Right Left Down Up
    0x45, 0x35, 0x37, 0x4A, 0x4E, 0x1C,                          // NumLock / * - + Enter (keypad)
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52,  // keypad 1-9, 0
    0x53, 0x56,                                                  // keypad . and the extra \ key
};

inline uint8_t PcScanCode(int sdlScancode) {
  return sdlScancode >= 0 && sdlScancode < int(kPcScanCodes.size()) ? kPcScanCodes[sdlScancode] : 0;
}

// True for the keys that give no character, only their scan code: F1-F12 and the cursor
// block (Ins, Del, Home, End, PgUp, PgDn and the arrows).
inline bool IsKeyWithoutCharacter(int sdlScancode) {
  return (sdlScancode >= 58 && sdlScancode <= 69) || (sdlScancode >= 73 && sdlScancode <= 82);
}

// The keypad's digit and point keys (which act as the cursor block with Num Lock off).
inline bool IsKeypadCursorKey(int sdlScancode) { return sdlScancode >= 89 && sdlScancode <= 99; }

// Decodes UTF-8 text (as SDL delivers typed text) into code points; malformed bytes are skipped.
inline std::vector<char32_t> DecodeUtf8(const char* text) {
  std::vector<char32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char b = *p;
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      ++p;
      continue;
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    int i = 1;
    for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) c = c << 6 | (p[i] & 0x3F);
    if (i <= extra) {
      p += i;
      continue;
    }
    p += extra + 1;
    out.push_back(c);
  }
  return out;
}

}  // namespace pc_keys
