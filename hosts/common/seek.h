// Seeking in a real-time run: to a scene's start or a moment, by running the demo on its virtual
// clock without waiting for the wall (from its start again when the target lies behind) until
// it gets there, so that it lands on exactly the state a whole run has at that moment.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Where a seek goes.
struct SeekTarget {
  enum class Kind { kNone, kScene, kTime, kNextScene, kPreviousScene };
  Kind kind = Kind::kNone;
  std::string scene;  // kScene: the scene whose start it lands on
  int64_t ns = 0;     // kTime: the demo time it lands on
};

// Thrown out of a run so that the front end starts it again from its beginning, with the keys
// typed so far (a seek back).
struct RestartRun {};

class Seeker {
 public:
  // Any thread: asks for a seek; it begins at the run's next Release.
  void Request(SeekTarget target);
  // Run: a scene started at demo time ns (its start is kept for seeking back to it).
  void SceneStarted(std::string_view name, int64_t ns);
  // Run, before demo time passes from nowNs on: true while a seek runs ahead (the run does not
  // wait for the wall, and what it displays and plays is not shown). Throws RestartRun when the
  // target lies behind nowNs.
  bool Seeking(int64_t nowNs);
  // Whether a seek runs ahead now (without taking up a new request).
  bool Pursuing() const;
  // Whether a seek is asked for or runs ahead: what the run displays meanwhile is not shown.
  bool Busy() const;
  // Run: a seek that cannot go on (the run waits for a key) lands at nowNs.
  void Cancel(int64_t nowNs);
  // Run: the demo time at which the seek landed, once (-1 when none landed since the last call):
  // the front end shows the run from there on, at the wall's pace.
  int64_t TakeLanding();
  // The scenes started in this run so far, with their starts.
  struct SceneStart {
    std::string name;
    int64_t ns;
  };
  std::vector<SceneStart> Scenes() const;
  // Run: a new run begins (after RestartRun); the scene starts are found again.
  void NewRun();

 private:
  // The seek as the run pursues it: a scene to reach or a moment.
  bool ResolveLocked(int64_t nowNs);

  mutable std::mutex mutex_;
  SeekTarget requested_;   // asked for, not yet begun
  bool pursuing_ = false;  // a seek runs ahead
  std::string sceneGoal_;  // landing at this scene's next start (empty: at timeGoal_)
  int64_t timeGoal_ = 0;
  bool nextScene_ = false;  // landing at whatever scene starts next
  int64_t landing_ = -1;
  std::vector<SceneStart> scenes_;
};
