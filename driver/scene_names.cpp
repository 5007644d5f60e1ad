// The list of the captures' labels, gathered from the tables that name each procedure.
#include "driver/scene_names.h"

#include "machine/machine.h"
#include "sound/setup_screen.h"
#include "driver/timeline.h"

const std::vector<std::string_view>& CaptureSceneNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all = {kMainProcedureName, kSetupScreenName, kIntroCaptionsName};
    for (const std::string_view name : TimelineSceneNames()) all.push_back(name);
    all.insert(all.end(), {kGuruMeditationName, kClosingSceneName, kExitCaptureName});
    return all;
  }();
  return names;
}
