#include "game/profile/RunTape.h"
#include "game/panels/GameoverPanel.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/services/Adverts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/RectTransform.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/panels/PanelRun.h"
#include "game/panels/RunEnd.h"

namespace {

PanelRun* Run() { return PanelRun::Current(); }

tw::Text* FirstChildText(const tw::Ref<tw::GameObject>& o) {
  if (!o || o->transform().childCount() == 0) return nullptr;
  return o->transform().GetChild(0)->gameObject().GetComponent<tw::Text>();
}

/// How long the "advert stopped" toast stays (a long toast).
constexpr float kLongToast = 3.5f;

/// Room kept in each changing text, more than any language's words for it need.
constexpr size_t kTextRoom = 64;

const char* AdvertTerm() { return tw::Adverts::Get().IsStandIn() ? "RunEnd_SecondWind" : "RunEnd_AdvertRevive"; }

}  // namespace

void GameoverPanel::WriteSurvivedText(float seconds, std::string& out) {
  const int s = seconds > 0 ? static_cast<int>(seconds) : 0;
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
  out.assign(buf, n > 0 ? std::min(static_cast<size_t>(n), sizeof buf - 1) : 0);
}

std::string GameoverPanel::SurvivedText(float seconds) {
  std::string out;
  WriteSurvivedText(seconds, out);
  return out;
}

void GameoverPanel::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  if (tw::Text* t = titleText.Get()) t->SetTerm("RunEnd_GameOver");
  timeLabel_.reserve(kTextRoom);
  okLabel_.reserve(kTextRoom);
  if (tw::Text* t = timeText.Get()) t->text.reserve(kTextRoom);
  if (tw::Text* t = FirstChildText(OKButton)) t->text.reserve(kTextRoom);
  // Where no advert exists (the desktop's stand-in), the second revive is offered as what it is.
  if (tw::Text* t = FirstChildText(ADButton)) t->SetTerm(AdvertTerm());
  if (tw::Button* b = OKButton ? OKButton->GetComponent<tw::Button>() : nullptr) b->onClick.AddListener([this] { OKPressed(); });
  if (tw::Button* b = ADButton ? ADButton->GetComponent<tw::Button>() : nullptr) b->onClick.AddListener([this] { ADPressed(); });
}

void GameoverPanel::Start() {
  Prepare();
  // A kept panel has been opened by the run as it was switched on.
  if (!open_) Open();
}

void GameoverPanel::Open() {
  Prepare();
  open_ = true;
  closed_ = false;
  waitingForAdvert_ = false;
  tw::Time::timeScale = 0;
  WriteSurvivedText(DataManager::Instance().timeElased, timeLabel_);
  if (tw::Text* t = timeText.Get()) t->SetText(timeLabel_);
  const PanelRun* gm = Run();
  revive = gm != nullptr ? gm->RestOf(PanelRun::Allowance::Revive) : 0;
  ShowOKLabel();
  if (tw::Text* t = FirstChildText(ADButton); t != nullptr && t->term != AdvertTerm()) t->SetTerm(AdvertTerm());
  if (tw::GameObject* ad = ADButton.Get()) {
    ad->SetActive(gm != nullptr && gm->RestOf(PanelRun::Allowance::AdContinue) > 0);
  }
  FitFrame();
  if (tw::Button* b = OKButton ? OKButton->GetComponent<tw::Button>() : nullptr) b->Select();
}

// The frame holds the advert button's row only while the button shows: without it the frame is
// that much shorter, the OK button just under the time, with no empty gap between them.
void GameoverPanel::FitFrame() {
  tw::RectTransform* ok = OKButton ? OKButton->GetComponent<tw::RectTransform>() : nullptr;
  tw::RectTransform* ad = ADButton ? ADButton->GetComponent<tw::RectTransform>() : nullptr;
  tw::Transform* parent = OKButton ? OKButton->transform().parent() : nullptr;
  tw::RectTransform* frame = parent != nullptr ? parent->gameObject().GetComponent<tw::RectTransform>() : nullptr;
  if (ok == nullptr || ad == nullptr || frame == nullptr) return;
  if (frameHeight_ < 0) frameHeight_ = frame->sizeDelta.y;
  const float row = ad->anchoredPosition.y - ok->anchoredPosition.y;
  frame->sizeDelta.y = ADButton->activeSelf() || row <= 0 ? frameHeight_ : frameHeight_ - row;
}

void GameoverPanel::ShowOKLabel() {
  labelsAt_ = tw::Localization::Version();
  // Written into room kept for it (a change of language writes it again, see Update).
  okLabel_.clear();
  if (revive > 0) {
    tw::Localization::AppendFormatted(okLabel_, "RunEnd_ReviveCount", revive);
  } else {
    tw::Localization::AppendText(okLabel_, "RunEnd_Results");
  }
  if (tw::Text* t = FirstChildText(OKButton)) t->SetText(okLabel_);
}

void GameoverPanel::Update() {
  if (open_ && labelsAt_ != tw::Localization::Version()) ShowOKLabel();
  // The advert's answer is taken here, a step after it came, so a replay revives on the same step.
  int watched = 0;
  if (waitingForAdvert_ && RunTape::Get().Value(RunTape::Kind::Advert, advertAnswered_, advertWatched_ ? 1 : 0, watched)) {
    advertAnswered_ = false;
    AdvertDone(watched != 0);
  }
}

void GameoverPanel::OKPressed() {
  if (closed_ || waitingForAdvert_) return;
  tw::Time::timeScale = 1;
  PanelRun* gm = Run();
  if (revive <= 0) {
    closed_ = true;
    if (gm != nullptr) gm->StopMusic();
    LoadResultScene();  // the run ends as a death
    return;
  }
  if (gm != nullptr) gm->UseOne(PanelRun::Allowance::Revive);
  ResumeGame();
}

void GameoverPanel::ADPressed() {
  if (closed_ || waitingForAdvert_) return;
  PanelRun* gm = Run();
  if (gm != nullptr) gm->UseOne(PanelRun::Allowance::AdContinue);
  tw::Adverts& ads = tw::Adverts::Get();
  RunTape& tape = RunTape::Get();
  int ready = 0;
  tape.Value(RunTape::Kind::AdvertReady, true, ads.IsRewardedReady() ? 1 : 0, ready);
  if (ready == 0) {
    ResumeGame();
    return;
  }
  advertAnswered_ = false;
  if (tape.Playing()) {
    // A replay shows no advert: the tape says when it ended and how.
    waitingForAdvert_ = true;
    return;
  }
  // The advert is drawn over the game here, so the run stays frozen behind it; the revive resumes it.
  waitingForAdvert_ = true;
  const tw::Adverts::Reward reward{tw::Localization::Get("RunEnd_SecondWind"), tw::Localization::Get("RunEnd_SecondWindLine"),
                                   tw::Localization::Get("RunEnd_SecondWindCancel")};
  tw::Ref<GameoverPanel> self(this);
  ads.ShowRewarded(reward, [self](bool watched) {
    if (GameoverPanel* p = self.Get()) {
      p->advertAnswered_ = true;
      p->advertWatched_ = watched;
    }
  });
}

void GameoverPanel::AdvertDone(bool watched) {
  waitingForAdvert_ = false;
  if (closed_) return;
  if (watched) {
    ResumeGame();
    return;
  }
  tw::ShowToast(tw::Localization::Get(tw::Adverts::Get().IsStandIn() ? "RunEnd_SecondWindStopped" : "StopReward"),
                kLongToast);
  tw::Time::timeScale = 0;
}

void GameoverPanel::ResumeGame() {
  if (closed_) return;
  closed_ = true;
  PanelRun* gm = Run();
  if (gm != nullptr) {
    gm->ResumeMusic();
    if (Player* p = gm->PlayerOfRun()) {
      p->HP = kReviveHealth * p->MaxHP;
      p->SetInvincible(kReviveInvincible);
    }
    gm->ClearAroundRevive();
  }
  DataManager::Instance().playerDead = false;
  tw::Time::timeScale = 1;
  open_ = false;
  if (!keepForNextDeath) {
    tw::Destroy(&gameObject());
    return;
  }
  gameObject().SetActive(false);
}
