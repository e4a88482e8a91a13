#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tw {
class Image;
class Text;
}  // namespace tw

/// The controls over a replay watched in the window: a bar along the bottom with the progress,
/// the speed and the clock, and buttons for pause, speed and leaving. Keys: Space or P pauses and
/// resumes, 1, 2 and 4 (or the right arrow, cycling) set the speed, Escape leaves. The run under it
/// shows its own HUD and panels; the watcher's presses on them are ignored (RunTape). It survives
/// the run's scene; when the replay ends (its last step, or the run's own end) it puts the
/// player's profile back and loads the scene it was opened from.
class ReplayViewer : public tw::Component {
 public:
  /// Opens the viewer and the run's scene; the playback has begun (Replays::BeginPlayback).
  static void Open(uint32_t steps, const std::string& back, bool loadScene = true);
  /// The viewer open now, if any.
  static ReplayViewer* Current();

  void TogglePause();
  /// 1, 2 or 4.
  void SetSpeed(int speed);
  void NextSpeed();
  /// Ends the watch now and loads the scene it came from.
  void Leave();
  bool paused() const { return paused_; }
  int speed() const { return speed_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  static void HeldFrame();
  void ReadKeys();
  void Show();
  void Build();
  uint32_t steps_ = 0;
  std::string back_;
  bool paused_ = false;
  bool started_ = false;
  bool leaving_ = false;
  int speed_ = 1;
  tw::Ref<tw::Image> fill_;
  tw::Ref<tw::Text> label_;
  tw::Ref<tw::Text> pauseLabel_;
  tw::Ref<tw::Text> speedLabel_;
  int shownSecond_ = -1;
  std::string text_;
};
