#include "game/panels/PauseMenu.h"

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/panels/PanelRun.h"
#include "game/profile/DataManager.h"

namespace {

void Click() {
  if (PanelRun* run = PanelRun::Current()) run->PlaySound("Click");
}

tw::Button* ButtonOf(const tw::Ref<tw::GameObject>& o) { return o ? o->GetComponent<tw::Button>() : nullptr; }

}  // namespace

void PauseMenu::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  if (const tw::Image* back = gameObject().GetComponent<tw::Image>()) backColor_ = back->color;
  if (tw::Text* t = titleText.Get()) t->SetTerm("RunEnd_Pause");
  if (tw::Button* b = ButtonOf(resumeButton)) {
    if (tw::Text* t = b->gameObject().GetComponentInChildren<tw::Text>()) t->SetTerm("RunEnd_Resume");
    b->onClick.AddListener([this] { ResumePressed(); });
  }
  if (tw::Button* b = ButtonOf(quitButton)) {
    if (tw::Text* t = b->gameObject().GetComponentInChildren<tw::Text>()) t->SetTerm("RunEnd_Quit");
    b->onClick.AddListener([this] { QuitPressed(); });
  }
}

void PauseMenu::Start() {
  Prepare();
  // A kept menu has been opened by the run as it was switched on.
  if (!open_) Open();
}

void PauseMenu::Open() {
  Prepare();
  // What the last closing left behind: its fade, its pending switch-off, the hidden buttons.
  tw::Tweens::KillAll(&gameObject());
  CancelInvoke(&PauseMenu::DeactivateThis);
  open_ = true;
  closing_ = false;
  if (tw::Image* back = gameObject().GetComponent<tw::Image>()) back->color = backColor_;
  if (tw::GameObject* c = child.Get()) c->SetActive(true);
  tw::Time::timeScale = 0;
  startFrame_ = tw::Time::frameCount;
  if (tw::Button* b = ButtonOf(resumeButton)) b->Select();
}

void PauseMenu::Update() {
  if ((tw::Input::BackPressed() || tw::Input::PausePressed()) && tw::Time::frameCount != startFrame_) ResumePressed();
}

void PauseMenu::ResumePressed() {
  if (closing_) return;
  closing_ = true;
  Click();
  if (tw::GameObject* c = child.Get()) c->SetActive(false);
  tw::Time::timeScale = kFadeScale;
  if (tw::Image* back = gameObject().GetComponent<tw::Image>()) tw::Tweens::ColorTo(back, {0, 0, 0, 0}, kFadeSeconds);
  Invoke(&PauseMenu::DeactivateThis, kFadeSeconds);
}

void PauseMenu::DeactivateThis() {
  tw::Time::timeScale = 1;
  open_ = false;
  if (!keepForNextPause) {
    tw::Destroy(&gameObject());
    return;
  }
  tw::Tweens::KillAll(&gameObject());
  gameObject().SetActive(false);
}

void PauseMenu::QuitPressed() {
  if (closing_) return;
  closing_ = true;
  Click();
  tw::Time::timeScale = 1;
  tw::SceneManager::LoadScene("MainMenuScene");
}
