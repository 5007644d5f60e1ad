// Seeking in a real-time run, on the demo's own clock.
#include "hosts/common/seek.h"

#include <utility>

void Seeker::Request(SeekTarget target) {
  std::lock_guard<std::mutex> lock(mutex_);
  requested_ = std::move(target);
}

void Seeker::NewRun() {
  std::lock_guard<std::mutex> lock(mutex_);
  scenes_.clear();
}

std::vector<Seeker::SceneStart> Seeker::Scenes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scenes_;
}

void Seeker::SceneStarted(std::string_view name, int64_t ns) {
  std::lock_guard<std::mutex> lock(mutex_);
  scenes_.push_back({std::string(name), ns});
  if (pursuing_ && (nextScene_ || (!sceneGoal_.empty() && sceneGoal_ == name))) {
    pursuing_ = false;
    landing_ = ns;
  }
}

bool Seeker::ResolveLocked(int64_t nowNs) {
  SeekTarget target = std::exchange(requested_, SeekTarget{});
  sceneGoal_.clear();
  nextScene_ = false;
  switch (target.kind) {
    case SeekTarget::Kind::kNone:
      return false;
    case SeekTarget::Kind::kNextScene:
      nextScene_ = true;
      break;
    case SeekTarget::Kind::kPreviousScene: {
      // The start of the scene before the one that runs now (or of this one, the first).
      if (scenes_.empty()) return false;
      const size_t at = scenes_.size() >= 2 ? scenes_.size() - 2 : 0;
      sceneGoal_ = scenes_[at].name;
      timeGoal_ = scenes_[at].ns;
      break;
    }
    case SeekTarget::Kind::kScene: {
      sceneGoal_ = target.scene;
      timeGoal_ = INT64_MAX;
      for (const SceneStart& s : scenes_)
        if (s.name == target.scene) timeGoal_ = s.ns;
      break;
    }
    case SeekTarget::Kind::kTime:
      timeGoal_ = target.ns;
      break;
  }
  pursuing_ = true;
  if (timeGoal_ == nowNs) {
    // Already there (a scene that has just started).
    pursuing_ = false;
    landing_ = nowNs;
    return false;
  }
  // A target behind the run's present: it starts again, and pursues the same target there.
  if (!nextScene_ && timeGoal_ < nowNs) {
    if (!sceneGoal_.empty()) {
      requested_ = SeekTarget{SeekTarget::Kind::kScene, sceneGoal_, 0};
      // The scene comes again at the same time in the new run: its name lands it.
    } else {
      requested_ = SeekTarget{SeekTarget::Kind::kTime, {}, timeGoal_};
    }
    pursuing_ = false;
    return true;
  }
  return false;
}

bool Seeker::Seeking(int64_t nowNs) {
  bool restart;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    restart = requested_.kind != SeekTarget::Kind::kNone && ResolveLocked(nowNs);
    if (!restart && pursuing_ && sceneGoal_.empty() && !nextScene_ && nowNs >= timeGoal_) {
      pursuing_ = false;
      landing_ = nowNs;
    }
    if (!restart) return pursuing_;
  }
  throw RestartRun{};
}

bool Seeker::Pursuing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pursuing_;
}

bool Seeker::Busy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pursuing_ || requested_.kind != SeekTarget::Kind::kNone;
}

void Seeker::Cancel(int64_t nowNs) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!pursuing_) return;
  pursuing_ = false;
  landing_ = nowNs;
}

int64_t Seeker::TakeLanding() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(landing_, -1);
}
