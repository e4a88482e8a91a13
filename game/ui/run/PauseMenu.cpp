/*
 * Stops game time while the menu is up and ends the pause in one of two ways. Resuming hides the
 * buttons, lets time creep during a fade, and leaves it to DeactivateThis to restore full speed
 * and destroy the menu. Quitting restores full speed at once and loads the main menu. Both set
 * closing_, so the first press wins and later ones do nothing.
 */
#include "game/ui/run/PauseMenu.h"

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/run/GameManager.h"
#include "game/profile/DataManager.h"

namespace {

void Click() {
  if (GameManager* gm = DataManager::Instance().gameManager.Get()) gm->PlaySound("Click");
}

tw::Button* ButtonOf(const tw::Ref<tw::GameObject>& o) { return o ? o->GetComponent<tw::Button>() : nullptr; }

}  // namespace

void PauseMenu::Start() {
  tw::Time::timeScale = 0;
  startFrame_ = tw::Time::frameCount;
  if (tw::Text* t = titleText.Get()) t->SetTerm("RunEnd_Pause");
  if (tw::Button* b = ButtonOf(resumeButton)) {
    if (tw::Text* t = b->gameObject().GetComponentInChildren<tw::Text>()) t->SetTerm("RunEnd_Resume");
    b->onClick.AddListener([this] { ResumePressed(); });
    b->Select();
  }
  if (tw::Button* b = ButtonOf(quitButton)) {
    if (tw::Text* t = b->gameObject().GetComponentInChildren<tw::Text>()) t->SetTerm("RunEnd_Quit");
    b->onClick.AddListener([this] { QuitPressed(); });
  }
}

void PauseMenu::Update() {
  if ((tw::Input::BackPressed() || tw::Input::PausePressed()) && tw::Time::frameCount != startFrame_) ResumePressed();
}

void PauseMenu::ResumePressed() {
  if (closing_) return;
  closing_ = true;
  Click();
  if (tw::GameObject* c = child.Get()) c->SetActive(false);
  // Time has to move again for a delay measured in game time to run out: 0.1 s at a scale of 0.1
  // lasts about one real second.
  tw::Time::timeScale = kFadeScale;
  if (tw::Image* back = gameObject().GetComponent<tw::Image>()) tw::Tweens::ColorTo(back, {0, 0, 0, 0}, kFadeSeconds);
  Invoke(&PauseMenu::DeactivateThis, kFadeSeconds);
}

void PauseMenu::DeactivateThis() {
  tw::Time::timeScale = 1;
  tw::Destroy(&gameObject());
}

void PauseMenu::QuitPressed() {
  if (closing_) return;
  closing_ = true;
  Click();
  // The time scale is global, so without this the main menu would start with time stopped.
  tw::Time::timeScale = 1;
  tw::SceneManager::LoadScene("MainMenuScene");
}
