// The labels of the captured frames: every procedure the program runs under a name, and the exit frame.
#pragma once

#include <string_view>
#include <vector>

// The intro's name in the captures.
inline constexpr const char* kIntroCaptionsName = "IntroCaptions";
// The ending's two named procedures: the failure screen and the closing picture.
inline constexpr const char* kGuruMeditationName = "GuruMeditationScene";
inline constexpr const char* kClosingSceneName = "ClosingScene";
// The label of the picture taken after the program has returned (Machine::CaptureFrame).
inline constexpr const char* kExitCaptureName = "Exit";

// Every label a frame of a whole run can carry, in the order the program shows them: the main procedure,
// the setup screen, the intro, the timeline's scenes, the ending's, and the exit frame.
const std::vector<std::string_view>& CaptureSceneNames();
