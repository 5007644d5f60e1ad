// The timeline: the thirteen scenes in their fixed order.
#pragma once

// Runs a named procedure (the name labels the captures and the timeline).
void RunScene(const char* name, void (*scene)());
// Runs the thirteen scenes, with the screen cleared before the slides and the credits.
void RunTimeline();
