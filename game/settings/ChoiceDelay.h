#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIEvent.h"

/// On a choice panel (level-up, relic chest): for the player's choice delay after it opens
/// (GameSettings::choiceDelay, real time, as the run stands still), its buttons take no press,
/// click or confirm, and they fade in from faint to full over that time, so a key held or a tap
/// meant for moving does not pick a card. A press during the delay is dropped, not kept for later:
/// it takes nothing, and raises `onEarlyPress` for a panel that answers it otherwise (the chest
/// hurries its reels).
class ChoiceDelay : public tw::Component {
 public:
  /// A confirm, click or tap while the buttons are held.
  tw::UIEvent<> onEarlyPress;

  /// Ends the delay now (bots and tests that choose at once).
  void Finish();
  bool Waiting() const { return !done_; }

 protected:
  void Update() override;
  void OnDisable() override { Finish(); }
  /// A panel kept between openings waits again each time it opens.
  void OnEnable() override {
    started_ = false;
    done_ = false;
    // Room for a panel's buttons, taken while the run loads: holding them later allocates nothing.
    held_.reserve(kRoom);
    found_.reserve(kRoom);
  }

 private:
  struct Held {
    tw::Ref<tw::Button> button;
    bool interactable = true;
    tw::Color disabled;
  };
  void Hold(float shown);
  static constexpr size_t kRoom = 16;
  bool started_ = false;
  bool done_ = false;
  double start_ = 0;
  float seconds_ = 0;
  std::vector<Held> held_;
  std::vector<tw::Button*> found_;
};
