// The headless host: a virtual clock that jumps to the next thing anything waits for,
// scripted key presses, and the captures of the recorder and the tests. A real-time front end
// (the window, the page) runs the demo on the same clock, held back by its Pacer to the wall.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/host.h"
#include "hosts/common/keyscript.h"
#include "hosts/common/pacer.h"

class HeadlessHost : public Host {
 public:
  // Key presses typed at their times on the virtual clock (see hosts/common/keyscript.h).
  using ScriptedKey = ::ScriptedKey;

  HeadlessHost() = default;
  void SetKeys(std::vector<ScriptedKey> keys) { keys_.Set(std::move(keys)); }
  void SetAudioDevice(bool present) { audioDevice_ = present; }
  // The time of day at which the run starts (seconds since midnight; default noon).
  void SetStartTimeOfDay(double seconds) { startTimeOfDay_ = seconds; }
  // A real-time front end: demo time passes only as its wall allows, and the user's keys come
  // from it besides the script's. nullptr: the clock jumps ahead at once, as the recorder's.
  Pacer* pacer = nullptr;
  // Called with the card's stream as it is computed (sample frames from firstFrame on, in its
  // own format) instead of keeping it in AudioBytes().
  std::function<void(const uint8_t* bytes, size_t frames, uint64_t firstFrame)> onAudio;
  // Every key delivered to the machine so far with its time, then the script's keys not yet
  // typed: the keys that replay this run from its start.
  std::vector<ScriptedKey> KeysToReplay() const;
  // Starts the clock again at 0 for a new run, with keys as its script.
  void Restart(std::vector<ScriptedKey> keys);
  // Called for every displayed frame (and the exit frame).
  std::function<void(const DisplayFrame&)> onFrame;
  // Called when the program waits for a key and the script has none left, before it ends.
  std::function<void()> onKeysRanOut;
  // Called when a named procedure starts or ends.
  std::function<void(std::string_view, int64_t, bool)> onScene;

  // The card's stream pulled so far, in its own format.
  const std::vector<uint8_t>& AudioBytes() const { return audio_; }
  const AudioFormat& Format() const { return format_; }
  bool AudioOpened() const { return everOpened_; }
  // When the output was last opened: the stream's first sample frame begins then.
  int64_t AudioOpenedAtNs() const { return openedAtNs_; }
  // Whether the output is open now, its stream growing with the clock.
  bool AudioPlaying() const { return source_ != nullptr; }

  int64_t NowNs() override { return now_; }
  void SleepUntil(int64_t ns) override;
  int64_t NextInputNs() override;
  void PollInput(Machine& machine) override;
  bool InputExhausted() override { return keys_.Exhausted(); }
  // The script has run out while the program waits for a key: tells onKeysRanOut, then ends the
  // program with exit code 2 (with a pacer, the machine waits on for the user's keys).
  void KeysRanOut() override;
  void FrameDisplayed(const DisplayFrame& frame) override {
    if (onFrame) onFrame(frame);
  }
  void SceneStarted(std::string_view name, int64_t ns) override {
    if (onScene) onScene(name, ns, true);
  }
  void SceneEnded(std::string_view name, int64_t ns) override {
    if (onScene) onScene(name, ns, false);
  }
  // The recorder's clock starts at the same moment every run: noon, unless set.
  double StartTimeOfDay() override { return startTimeOfDay_; }
  bool HasAudioOutput() override { return audioDevice_; }
  bool OpenAudio(const AudioFormat& format, AudioSource* source) override;
  void CloseAudio() override;

 private:
  void PullAudio(int64_t upToNs);

  void Type(Machine& machine, const KeyPress& key);

  int64_t now_ = 0;
  KeyScriptPump keys_;
  // The keys delivered so far, with their times.
  std::vector<ScriptedKey> typed_;
  double startTimeOfDay_ = 12 * 3600.0;
  bool audioDevice_ = true;
  AudioSource* source_ = nullptr;
  AudioFormat format_;
  bool everOpened_ = false;
  int64_t openedAtNs_ = 0;
  uint64_t framesPulled_ = 0;
  std::vector<uint8_t> audio_;
};
