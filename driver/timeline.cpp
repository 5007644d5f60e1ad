// The timeline: the scenes one after another, some after a cleared screen.
#include "driver/timeline.h"

#include "runtime/gfxkit.h"
#include "runtime/pc.h"
#include "scenes/scenes.h"

namespace {

// One step of the timeline: whether the driver clears the screen first, and the scene.
struct TimelineStep {
  bool clearFirst;
  const char* name;
  void (*scene)();
};

// The scenes in their order; a new scene takes its place here (and is declared in scenes/scenes.h).
const TimelineStep kTimeline[] = {
    {false, "DotTunnelA", DotTunnelA},      {false, "ShadedCube", ShadedCube},
    {false, "DotTunnelC", DotTunnelC},      {false, "PlasmaScene", PlasmaScene},
    {false, "DotTunnelB", DotTunnelB},      {false, "RandomDotLogoScene", RandomDotLogoScene},
    {false, "LogoBuildUp", LogoBuildUp},    {true, "CloseUpSlide", CloseUpSlide},
    {true, "PortraitSlide", PortraitSlide}, {true, "CostumeSlide", CostumeSlide},
    {true, "SeatedSlide", SeatedSlide},     {true, "StageSlide", StageSlide},
    {true, "CreditsScene", CreditsScene},
};

}  // namespace

void RunScene(const char* name, void (*scene)()) {
  SceneScope scope(name);
  scene();
}

std::vector<std::string_view> TimelineSceneNames() {
  std::vector<std::string_view> names;
  for (const TimelineStep& step : kTimeline) names.push_back(step.name);
  return names;
}

void RunTimeline() {
  for (const TimelineStep& step : kTimeline) {
    if (step.clearFirst) ClearScreen();
    RunScene(step.name, step.scene);
  }
}
