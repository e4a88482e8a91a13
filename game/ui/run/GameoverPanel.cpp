/*
 * Freezes the run at death and then either ends or resumes it. OK spends a free revive or, with
 * none left, loads the results; the advert button goes through ShowRewarded, whose callback ends
 * in AdvertDone. The revives meet in ResumeGame, which restores the player, restarts time and
 * destroys the panel. Two flags guard the presses: closed_ once the outcome is settled, and
 * waitingForAdvert_ while an advert is up.
 */
#include "game/ui/run/GameoverPanel.h"

#include <cstdio>

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/services/Adverts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialogs.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/ui/run/RunEnd.h"

namespace {

GameManager* Run() { return DataManager::Instance().gameManager.Get(); }

tw::Text* FirstChildText(const tw::Ref<tw::GameObject>& o) {
  // The label is looked for on the first child alone, so the order of the button's children
  // matters.
  if (!o || o->transform().childCount() == 0) return nullptr;
  return o->transform().GetChild(0)->gameObject().GetComponent<tw::Text>();
}

/// How long the "advert stopped" toast stays (a long toast).
constexpr float kLongToast = 3.5f;

}  // namespace

std::string GameoverPanel::SurvivedText(float seconds) {
  // Cuts fractions and treats negative time as 0: 125.9 gives "02:05". Minutes do not roll over
  // into hours, so 6000 gives "100:00".
  const int s = seconds > 0 ? static_cast<int>(seconds) : 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
  return buf;
}

void GameoverPanel::Start() {
  tw::Time::timeScale = 0;
  if (tw::Text* t = titleText.Get()) t->SetTerm("RunEnd_GameOver");
  if (tw::Text* t = timeText.Get()) t->SetText(SurvivedText(DataManager::Instance().timeElased));
  const GameManager* gm = Run();
  // Copied once: the label and OKPressed both go by this number, so the button does what it says.
  // Without a run there are no revives, and OK leads to the results.
  revive = gm != nullptr ? gm->reviveRest : 0;
  if (tw::Text* t = FirstChildText(OKButton)) {
    if (revive > 0) {
      const int n = revive;
      t->SetLocalized([n] { return tw::Localization::Format("RunEnd_ReviveCount", {tw::Localization::Number(n)}); });
    } else {
      t->SetTerm("RunEnd_Results");
    }
  }
  // Where no advert exists (the desktop's stand-in), the second revive is offered as what it is.
  const bool standIn = tw::Adverts::Get().IsStandIn();
  if (tw::Text* t = FirstChildText(ADButton)) {
    t->SetTerm(standIn ? "RunEnd_SecondWind" : "RunEnd_AdvertRevive");
  }
  if (tw::GameObject* ad = ADButton.Get()) ad->SetActive(gm != nullptr && gm->adContinueRest > 0);
  if (tw::Button* b = OKButton ? OKButton->GetComponent<tw::Button>() : nullptr) {
    b->onClick.AddListener([this] { OKPressed(); });
    b->Select();
  }
  if (tw::Button* b = ADButton ? ADButton->GetComponent<tw::Button>() : nullptr)
    b->onClick.AddListener([this] { ADPressed(); });
}

void GameoverPanel::OKPressed() {
  if (closed_ || waitingForAdvert_) return;
  // Needed on both paths, since the result scene must not start frozen either.
  tw::Time::timeScale = 1;
  GameManager* gm = Run();
  if (revive <= 0) {
    closed_ = true;
    if (gm != nullptr) gm->StopMusic();
    LoadResultScene();  // the run ends as a death
    return;
  }
  if (gm != nullptr) gm->reviveRest -= 1;
  ResumeGame();
}

void GameoverPanel::ADPressed() {
  if (closed_ || waitingForAdvert_) return;
  GameManager* gm = Run();
  if (gm != nullptr) gm->adContinueRest -= 1;
  tw::Adverts& ads = tw::Adverts::Get();
  if (!ads.IsRewardedReady()) {
    ResumeGame();
    return;
  }
  // The advert is drawn over the game here, so the run stays frozen behind it; the revive resumes it.
  waitingForAdvert_ = true;
  if (ads.IsStandIn()) {
    tw::LocalAdverts::SetWording({tw::Localization::Get("RunEnd_SecondWind"), tw::Localization::Get("RunEnd_SecondWindLine"),
                                  tw::Localization::Get("RunEnd_SecondWindCancel")});
  }
  // The callback holds a Ref instead of `this`, as the panel may be gone when the advert ends. The
  // waiting flag is set before the call, so a callback that comes at once can still clear it.
  tw::Ref<GameoverPanel> self(this);
  ads.ShowRewarded([self](bool watched) {
    if (GameoverPanel* p = self.Get()) p->AdvertDone(watched);
  });
}

void GameoverPanel::AdvertDone(bool watched) {
  // Cleared first, because after a stopped advert the panel stays open and its buttons must work
  // again.
  waitingForAdvert_ = false;
  if (closed_) return;
  if (watched) {
    ResumeGame();
    return;
  }
  tw::ShowToast(tw::Localization::Get(tw::Adverts::Get().IsStandIn() ? "RunEnd_SecondWindStopped" : "StopReward"),
                kLongToast);
  // Keeps the run frozen while the player chooses again.
  tw::Time::timeScale = 0;
}

void GameoverPanel::ResumeGame() {
  if (closed_) return;
  // Set before anything else, so a further press or a late advert result cannot revive twice.
  closed_ = true;
  GameManager* gm = Run();
  if (gm != nullptr) {
    gm->ResumeMusic();
    if (Player* p = gm->player.Get()) {
      // A maximum of 200 comes back as 120.
      p->HP = kReviveHealth * p->MaxHP;
      p->SetInvincible(kReviveInvincible);
    }
  }
  DataManager::Instance().playerDead = false;
  tw::Time::timeScale = 1;
  tw::Destroy(&gameObject());
}
