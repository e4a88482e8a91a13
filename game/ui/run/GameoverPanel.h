#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

/// The panel that opens when the character's health runs out. It freezes the run and shows the
/// time survived. Its OK button revives while the run has free revives left, else it leads to the
/// results; its advert button, shown while advert revives remain, revives for a rewarded advert.
/// A revive brings the character back at 60 % health, briefly invincible, and closes the panel.
class GameoverPanel : public tw::Component {
 public:
  /// Health a revive brings back, as a share of the maximum.
  static constexpr float kReviveHealth = 0.6f;
  /// Seconds of game time the revived character ignores damage.
  static constexpr float kReviveInvincible = 2.5f;

  tw::Ref<tw::Text> timeText;
  /// Its first child carries the label.
  tw::Ref<tw::GameObject> OKButton;
  tw::Ref<tw::GameObject> ADButton;
  tw::Ref<tw::Text> titleText;
  TW_SETTINGS(timeText, OKButton, ADButton, titleText)

  /// The run's free revives when the panel opened.
  int revive = 0;

  void OKPressed();
  void ADPressed();
  /// Brings the character back and closes the panel.
  void ResumeGame();
  /// The panel has revived or left and is going away.
  bool closed() const { return closed_; }

  /// "mm:ss" of whole seconds, at least two digits each.
  static std::string SurvivedText(float seconds);

 protected:
  void Start() override;

 private:
  void AdvertDone(bool watched);
  bool closed_ = false;
  bool waitingForAdvert_ = false;
};
