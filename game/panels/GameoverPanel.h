#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

/// The panel that opens when the character's health runs out. It freezes the run and shows the
/// time survived. Its OK button revives while the run has free revives left, else it leads to the
/// results; its advert button, shown while advert revives remain, revives for a rewarded advert.
/// A revive brings the character back at 60 % health, briefly invincible, and closes the panel.
///
/// The run makes one panel while it loads and keeps it (`keepForNextDeath`): Open shows it as a
/// fresh one at each death, its texts written into room kept for them, and a revive switches it
/// off instead of destroying it, so that a death and a revive allocate nothing.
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
  /// Set by the run for the panel it keeps: a revive switches it off, not destroys it.
  bool keepForNextDeath = false;

  /// Binds the buttons, sets the fixed words and keeps room for the changing ones, once; the run
  /// calls it as it makes its panel.
  void Prepare();
  /// Freezes the run and shows the panel as a fresh one for this death: the time survived, the
  /// OK button's revives or "Results", the advert button while advert revives remain.
  void Open();

  void OKPressed();
  void ADPressed();
  /// Brings the character back and closes the panel.
  void ResumeGame();
  /// The panel has revived or left and is going away.
  bool closed() const { return closed_; }

  /// "mm:ss" of whole seconds, at least two digits each.
  static std::string SurvivedText(float seconds);
  /// The same into `out`, in its own room.
  static void WriteSurvivedText(float seconds, std::string& out);

 protected:
  void Start() override;
  void Update() override;

 private:
  void AdvertDone(bool watched);
  /// The OK button's words for `revive`, in the language of the moment.
  void ShowOKLabel();
  void FitFrame();
  /// The frame's height in the template, with the advert button's row.
  float frameHeight_ = -1;
  bool prepared_ = false;
  bool open_ = false;
  bool closed_ = false;
  bool waitingForAdvert_ = false;
  /// The advert's answer, waiting for the next Update.
  bool advertAnswered_ = false;
  bool advertWatched_ = false;
  /// The localisation version the OK button's words were written at.
  uint64_t labelsAt_ = 0;
  std::string timeLabel_;
  std::string okLabel_;
};
