// The mock failure screen's frame and texts, for the scene and its tests.
#pragma once

#include <cstdint>
#include <string_view>

// The two red lines and where they start (column, row of the console).
constexpr std::string_view kGuruFailureLine = "Software Failure.  Press left mouse button to continue.";
constexpr std::string_view kGuruNumberLine = "           Guru Meditation #00000004.00C04FD0";
constexpr int kGuruTextColumn = 13;
constexpr int kGuruFailureRow = 2;
constexpr int kGuruNumberRow = 4;

// The frame's characters: full block for the sides, upper half block for the edges.
constexpr uint8_t kGuruSide = 219;
constexpr uint8_t kGuruEdge = 223;

// Draws the whole frame (columns 1..79, rows 1..6) in the foreground colour on black.
void DrawGuruBox(uint8_t colour);
