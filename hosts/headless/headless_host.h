// The headless host: a virtual clock that jumps to the next thing anything waits for,
// scripted key presses, and the captures of the recorder and the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/common/keyscript.h"
#include "machine/host.h"

class HeadlessHost : public Host {
 public:
  // Key presses typed at their times on the virtual clock (see hosts/common/keyscript.h).
  using ScriptedKey = ::ScriptedKey;

  HeadlessHost() = default;
  void SetKeys(std::vector<ScriptedKey> keys) { keys_.Set(std::move(keys)); }
  void SetAudioDevice(bool present) { audioDevice_ = present; }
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
  // program with exit code 2.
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
  // The recorder's clock starts at the same moment every run: noon.
  double StartTimeOfDay() override { return 12 * 3600.0; }
  bool HasAudioOutput() override { return audioDevice_; }
  bool OpenAudio(const AudioFormat& format, AudioSource* source) override;
  void CloseAudio() override;

 private:
  void PullAudio(int64_t upToNs);

  int64_t now_ = 0;
  KeyScriptPump keys_;
  bool audioDevice_ = true;
  AudioSource* source_ = nullptr;
  AudioFormat format_;
  bool everOpened_ = false;
  int64_t openedAtNs_ = 0;
  uint64_t framesPulled_ = 0;
  std::vector<uint8_t> audio_;
};
