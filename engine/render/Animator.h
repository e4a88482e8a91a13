#pragma once
#include <string>
#include <string_view>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

class SpriteRenderer;

/// Plays frame-sequence animations on the SpriteRenderer of its object. A state name is looked
/// up as "<controller>/<state>" among the atlas animations (the controller defaults to the
/// object's name). Time runs on game time multiplied by `speed`.
class Animator : public Component {
 public:
  // Room for any state's full name, so that the first play of a pooled copy allocates nothing.
  Animator() { lookup_.reserve(64); }
  std::string controller;
  std::string state;  ///< played when the animator starts, if set
  float speed = 1;
  /// Runs on real time instead, so it goes on while the game's time scale is 0.
  bool unscaledTime = false;
  TW_SETTINGS(controller, state, speed, unscaledTime)

  /// Plays a state. A state that is already playing keeps running unless `restart` is true; a
  /// name with no animation is logged once and leaves the current one playing.
  void Play(std::string_view stateName, bool restart = false);
  /// The state playing, or "".
  const std::string& CurrentState() const { return current_; }
  const SpriteAnimation* CurrentClip() const { return clip_; }
  /// Seconds one pass of the current clip takes at speed 1 (0 with none).
  float GetCurrentClipLength() const { return clip_ != nullptr ? clip_->Length() : 0.0f; }
  /// Passes played so far (1.0 = one whole pass).
  float normalizedTime() const;
  /// A non-looping clip has reached its last frame.
  bool IsFinished() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Apply();
  SpriteRenderer* renderer_ = nullptr;
  const SpriteAnimation* clip_ = nullptr;
  std::string current_;
  std::string lookup_;
  double time_ = 0;
};

}  // namespace tw
