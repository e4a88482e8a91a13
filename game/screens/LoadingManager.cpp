#include "game/screens/LoadingManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/screens/CharacterFigure.h"
#include "game/screens/MainMenu.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"

namespace {

constexpr float kLoadedProgress = 0.9f;

}  // namespace

std::string LoadingManager::TipTerm(int order) {
  // A counter from outside could be negative; the tips still come in turn.
  const int k = ((order % kTipCount) + kTipCount) % kTipCount;
  return "Tip" + std::to_string(k + 1);
}

bool LoadingManager::StepGauge(float progress, float& fill, float& timer) {
  timer += tw::Time::deltaTime;
  const float t = std::clamp(timer, 0.0f, 1.0f);
  if (progress < kLoadedProgress) {
    fill = fill + (progress - fill) * t;
    if (fill >= progress) timer = 0;
    return false;
  }
  fill = fill + (1 - fill) * t;
  if (t >= 1) fill = 1;  // with t at 1 the step lands on 1; rounding must not keep it short
  return fill >= 1;
}

void LoadingManager::Start() {
  // A template cannot set an image's kind (its "type" names the component), so the gauge is made
  // a filled bar here.
  if (tw::Image* g = gauge.Get()) g->type = tw::Image::Type::Filled;
  const DataManager& dm = DataManager::Instance();
  const tw::Template* figure = CharacterFigure::Of(characters, dm);
  CharacterFigure::Show(figure, BG ? &BG->transform() : nullptr, "Move", {0, 100, 0}, 250);

  const int order = tw::PlayerPrefs::GetInt(ProfileKeys::TipOrder, 0);
  if (tw::Text* t = tip.Get()) t->SetText(tw::Localization::Get(TipTerm(order)));
  tw::PlayerPrefs::SetInt(ProfileKeys::TipOrder, order + 1);
  tw::PlayerPrefs::Save();

  StartCoroutine(Load());
}

tw::Routine LoadingManager::Load() {
  co_await tw::NextFrame{};
  op_ = tw::SceneManager::LoadSceneAsync(kScene);
  co_await tw::WaitForSeconds{kFreeSeconds};
  op_->allowSceneActivation = false;
  float timer = 0;
  while (!op_->isDone) {
    float fill = gauge ? gauge->fillAmount : 0.0f;
    const bool full = StepGauge(op_->progress, fill, timer);
    if (tw::Image* g = gauge.Get()) g->fillAmount = fill;
    if (full) {
      op_->allowSceneActivation = true;
      co_return;
    }
    co_await tw::NextFrame{};
  }
  if (!op_->error.empty()) {
    // The run cannot start: back to the menu, which tells the player why.
    MainMenu::PostNotice(tw::Localization::Get("Loading_Failed") + " (" + op_->error + ")");
    tw::SceneManager::LoadScene("MainMenuScene");
  }
}
