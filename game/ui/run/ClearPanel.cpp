/*
 * Ends a cleared run: Start freezes game time, stops the music and shows the time survived, and
 * the OK button leads on to the result scene.
 */
#include "game/ui/run/ClearPanel.h"

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/run/GameManager.h"
#include "game/profile/DataManager.h"
#include "game/ui/run/GameoverPanel.h"
#include "game/ui/run/RunEnd.h"

void ClearPanel::Start() {
  tw::Time::timeScale = 0;
  if (GameManager* gm = DataManager::Instance().gameManager.Get()) {
    gm->StopMusic();
  }
  if (tw::Text* t = titleText.Get()) t->SetTerm("RunEnd_Clear");
  if (tw::Text* t = timeText.Get()) t->SetText(GameoverPanel::SurvivedText(DataManager::Instance().timeElased));
  if (tw::Button* b = okButton ? okButton->GetComponent<tw::Button>() : nullptr) {
    b->onClick.AddListener([this] { OKPressed(); });
    b->Select();
  }
}

void ClearPanel::OKPressed() {
  // Lets one press through, so the result scene is loaded once.
  if (closed_) return;
  closed_ = true;
  // The time scale is global and would otherwise stay at 0 in the next scene.
  tw::Time::timeScale = 1;
  LoadResultScene();  // the run ends as cleared
}
