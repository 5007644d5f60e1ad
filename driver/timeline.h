// The timeline: the demo's scenes in their fixed order.
#pragma once

#include <string_view>
#include <vector>

// Runs a named procedure (the name labels the captures and the timeline).
void RunScene(const char* name, void (*scene)());
// Runs the timeline's scenes, with the screen cleared before the slides and the credits.
void RunTimeline();
// The timeline's scene names, in their order.
std::vector<std::string_view> TimelineSceneNames();
