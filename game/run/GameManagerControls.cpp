/*
 * Applies the touch stick's settings, keeps the item buttons' key labels current and turns a lost
 * controller into a pause. Labels and controller loss both rest on remembered state, so their
 * methods can be called repeatedly. Labels are set again when the input's label version moves, and
 * a loss is held until the run can pause or no longer needs to.
 */
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/run/GameManager.h"
#include "game/profile/DataManager.h"
#include "game/profile/RunTape.h"
#include "game/settings/GameSettings.h"
#include "game/settings/ScreenFlash.h"

void GameManager::ApplyControlSettings() {
  const GameSettings& s = GameSettings::Current();
  if (tw::Joystick* stick = joyStick.Get()) {
    stick->SetFloating(s.touchStickFloating);
    stick->deadZone = s.touchStickDeadZone;
  }
  // Forgetting the shown version gets ShowControlLabels past its early return when the labels have
  // not changed, provided the current version is not 0.
  shownLabels_ = 0;
  ShowControlLabels();
  ScreenFlash::Prepare();
}

void GameManager::ReadControllerLoss() {
  if (RunTape::Get().Flag(RunTape::Kind::PadLost, tw::Input::PadDisconnected())) padLostPending_ = true;
  if (!padLostPending_) return;
  if (cleared || DataManager::Instance().playerDead) {
    padLostPending_ = false;
    return;
  }
  // Already paused: the menu stays up, nothing more to do.
  if (PauseMenuOpen()) {
    padLostPending_ = false;
    return;
  }
  // While another panel holds the run this fails and the loss stays pending, so a later call
  // pauses once that panel has closed.
  if (CanPause()) {
    padLostPending_ = false;
    BackPressed();
  }
}

void GameManager::ShowControlLabels() {
  if (shownLabels_ == tw::Input::LabelsVersion()) return;
  shownLabels_ = tw::Input::LabelsVersion();
  const tw::PadFamily family = tw::Input::ConnectedPadFamily();
  auto show = [family](tw::Button* slot, tw::Action a) {
    if (slot == nullptr) return;
    tw::Transform* keys = slot->transform().Find("Keys");
    tw::Text* t = keys != nullptr ? keys->gameObject().GetComponent<tw::Text>() : nullptr;
    if (t == nullptr) return;
    // Made again when the language changes under a paused run.
    t->SetLocalized([a, family] {
      return tw::KeyLabel(tw::Input::Bindings().Get(a)) + " \u00b7 " + tw::PadButtonLabel(a, family);
    });
  };
  show(item1Button.Get(), tw::Action::Item1);
  show(item2Button.Get(), tw::Action::Item2);
}
