// The geometry of the screens that the program draws on: the 256-colour screen and the text screen.
#pragma once

// The 320x200 256-colour screen and its off-screen copies.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenBytes = kScreenWidth * kScreenHeight;

// The 80x25 text screen of text mode 3.
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextCells = kTextColumns * kTextRows;
