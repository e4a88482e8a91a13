#include "game/screens/ResultManager.h"

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Adverts.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialogs.h"
#include "game/achievements/AchievementConditions.h"
#include "game/run/GameManager.h"
#include "game/run/RunTimeline.h"
#include "game/profile/RunHistory.h"
#include "game/replays/Replays.h"
#include "game/audio/AudioClips.h"
#include "game/screens/CharacterFigure.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"
#include "game/panels/GameoverPanel.h"
#include "game/screens/ResultWeapon.h"
#include "game/weapons/WeaponData.h"

namespace {

tw::Ref<ResultManager>& CurrentRef() {
  static tw::Ref<ResultManager> current;
  return current;
}

constexpr int kWeaponKinds = 18;

}  // namespace

ResultManager* ResultManager::Current() { return CurrentRef().Get(); }

bool ResultManager::Cleared() {
  return DataManager::Instance().timeElased >= static_cast<float>(GameManager::clearTime);
}

bool ResultManager::AddClearBonus() {
  DataManager& dm = DataManager::Instance();
  if (!Cleared()) return false;
  // Once per run, however many screens open for it.
  if (!dm.clearBonusAdded) dm.goldEarned += static_cast<float>(kClearBonus);
  dm.clearBonusAdded = true;
  return true;
}

int ResultManager::GoldWithoutBonus() {
  const DataManager& dm = DataManager::Instance();
  const float gold = dm.goldEarned - (dm.clearBonusAdded ? static_cast<float>(kClearBonus) : 0.0f);
  return gold > 0 ? static_cast<int>(gold) : 0;
}

bool ResultManager::Book(std::optional<int> gold) {
  DataManager& dm = DataManager::Instance();
  const bool totals = !dm.runBooked;
  const bool pay = gold.has_value() && !dm.runPaid;
  if (!totals && !pay) return true;
  // The totals, the achievements with their flags and rewards, and the gold reach the profile
  // together or not at all, whenever the process is stopped.
  const bool saved = tw::PlayerPrefs::Update([&] {
    if (totals) {
      if (!dm.GameEnd()) return false;
      CheckRunAchievements();
      // The run's record joins the booking; one that cannot be written is given up alone.
      RunHistory::Add(RunTimeline::Current().Record(RunHistory::Now(), GoldWithoutBonus(), Replays::LastFileName()));
    }
    return !pay || dm.AddGold(*gold);
  });
  if (!saved) {
    tw::LogError("the run could not be booked into the profile; it is booked when it can be");
    return false;
  }
  if (totals) dm.runBooked = true;
  if (pay) dm.runPaid = true;
  return true;
}

void ResultManager::CheckRunAchievements() {
  const DataManager& dm = DataManager::Instance();
  AchievementConditions::RunEnd run;
  run.level = dm.levelReached;
  run.seconds = dm.timeElased > 0 ? static_cast<int>(dm.timeElased) : 0;
  run.gold = dm.goldEarned;
  run.killed = dm.enemyKilled;
  run.characterName = dm.GetCharacterNameByCode(dm.selectedCharacter).value_or("");
  run.mapCode = dm.selectedMap;
  run.hard = dm.mapIsHard;
  run.totalHealed = tw::PlayerPrefs::GetFloat(ProfileKeys::TotalHealed, 0);
  run.totalKilled = tw::PlayerPrefs::GetInt(ProfileKeys::TotalKilled, 0);
  AchievementConditions::Unlock(AchievementConditions::EndOfRun(run));
}

int ResultManager::BookRun() {
  DataManager& dm = DataManager::Instance();
  AddClearBonus();
  const bool paid = dm.runPaid;
  const int gold = static_cast<int>(dm.goldEarned);
  return Book(gold) && !paid ? gold : 0;
}

void ResultManager::PayOnQuit() {
  if (ResultManager* r = Current()) r->Pay(r->Gold());
}

int ResultManager::Gold() const { return static_cast<int>(DataManager::Instance().goldEarned); }

void ResultManager::ShowGold(int g) {
  const auto gold = [](const char* term, int amount) {
    return [term, amount] { return tw::Localization::Format(term, {tw::Localization::Number(amount)}); };
  };
  if (tw::Text* t = goldEarned.Get()) t->SetLocalized(gold("RunEnd_GoldEarned", g));
  if (tw::Text* t = normalGold.Get()) t->SetLocalized(gold("RunEnd_GetGold", g));
  if (tw::Text* t = adGold.Get()) t->SetLocalized(gold("RunEnd_GetGold", 2 * g));
}

void ResultManager::Start() {
  CurrentRef().Reset(this);
  DataManager& dm = DataManager::Instance();
  if (tw::Text* t = mapName.Get()) t->SetTerm("Map_" + dm.selectedMap + "_Name");
  if (tw::Text* t = charName.Get()) {
    t->SetTerm(dm.GetCharacterNameByCode(dm.selectedCharacter).value_or(dm.selectedCharacter));
  }
  // The clock stays mm:ss in every language; counts take the language's separators.
  if (tw::Text* t = timeElased.Get()) {
    const std::string clock = GameoverPanel::SurvivedText(dm.timeElased);
    t->SetLocalized([clock] { return tw::Localization::Format("RunEnd_SurvivedTime", {clock}); });
  }
  if (tw::Text* t = levelReached.Get()) {
    const int level = dm.levelReached;
    t->SetLocalized([level] { return tw::Localization::Format("RunEnd_LevelReached", {tw::Localization::Number(level)}); });
  }
  if (tw::Text* t = enemyKilled.Get()) {
    const int kills = dm.enemyKilled;
    t->SetLocalized([kills] { return tw::Localization::Format("RunEnd_Kills", {tw::Localization::Number(kills)}); });
  }
  FillWeaponTable();

  // The bonus goes to every cleared run, whether or not a figure was found to celebrate it.
  const bool cleared = AddClearBonus();
  // The totals and achievements see the gold with the bonus. A run is booked once: a second
  // screen for it (a picture of the results) books nothing.
  Book(std::nullopt);
  const tw::Template* figure = CharacterFigure::Of(characters, dm);
  CharacterFigure::Show(figure, BGpanel ? &BGpanel->transform() : nullptr, cleared ? "Sign" : "Idle",
                        {-637, -136, 0}, 250);
  if (tw::GameObject* c = celebration.Get()) c->SetActive(cleared);

  ShowGold(Gold());


  if (tw::Button* b = normalButton ? normalButton->GetComponent<tw::Button>() : nullptr) {
    b->onClick.AddListener([this] { GetGold(); });
    b->Select();
  }
  if (tw::Button* b = adButton ? adButton->GetComponent<tw::Button>() : nullptr) {
    b->onClick.AddListener([this] { GetGoldAD(); });
  }
  // Where no advert exists (the desktop's stand-in), the line over the button says what it does.
  if (tw::Transform* caption = adButton && tw::Adverts::Get().IsStandIn() ? adButton->transform().Find("Advert") : nullptr) {
    if (auto* t = caption->gameObject().GetComponent<tw::Text>()) t->SetTerm("RunEnd_DoubleGoldCaption");
  }
}

void ResultManager::OnDestroy() {
  if (CurrentRef().Get() == this) CurrentRef().Reset(nullptr);
}

void ResultManager::FillWeaponTable() {
  tw::Transform* panel = weaponResultPanel ? &weaponResultPanel->transform() : nullptr;
  auto row = [&]() -> ResultWeapon* {
    tw::GameObject* o = tw::Templates::Instantiate(weaponResult, panel);
    return o != nullptr ? o->GetComponent<ResultWeapon>() : nullptr;
  };
  if (ResultWeapon* title = row()) title->SetIsTitle(true);
  const DataManager& dm = DataManager::Instance();
  const WeaponData* catalogue = weaponData.Get();
  for (int k = 0; k < kWeaponKinds; ++k) {
    for (bool isUlt : {false, true}) {
      const auto kind = static_cast<WeaponKind>(k);
      const float t = dm.GetDealTime(kind, isUlt);
      const float d = dm.GetDeal(kind, isUlt);
      const std::string name = catalogue != nullptr ? catalogue->GetName(kind, isUlt) : std::string();
      if (t <= 0 || name.empty()) continue;
      if (ResultWeapon* r = row()) {
        r->SetIsTitle(false);
        r->SetWeapon(name, static_cast<int>(d), static_cast<int>(d / t));
      }
    }
  }
}

void ResultManager::CheckAchievement() { CheckRunAchievements(); }

bool ResultManager::Pay(int gold) {
  if (paid_) return false;
  // Books whatever of the run is not in the profile yet, with the gold; a run paid already (by
  // another screen for it) pays nothing more.
  if (!Book(gold)) return false;
  paid_ = true;
  return true;
}

void ResultManager::GetGold() {
  if (paid_ || advertShowing_) return;
  AudioClips::PlayCurrent("Click");
  // Nothing is lost when the profile cannot take it now: the screen stays for another press.
  if (!Pay(Gold())) return;
  MoveToMain();
}

void ResultManager::GetGoldAD() {
  if (paid_ || advertShowing_) return;
  AudioClips::PlayCurrent("Click");
  tw::Adverts& adverts = tw::Adverts::Get();
  if (!adverts.IsRewardedReady()) {
    EarnDouble();
    return;
  }
  advertShowing_ = true;
  // The advert is watched for the run's gold, doubled: the card says so, not the revive's words.
  const std::string earned = tw::Localization::Number(Gold()), doubled = tw::Localization::Number(2 * Gold());
  const tw::Adverts::Reward reward{tw::Localization::Get("RunEnd_DoubleGold"),
                                   tw::Localization::Format("RunEnd_DoubleGoldLine", {earned, doubled}),
                                   tw::Localization::Get("RunEnd_DoubleGoldCancel")};
  tw::Ref<ResultManager> self(this);
  adverts.ShowRewarded(reward, [self](bool watched) {
    ResultManager* r = self.Get();
    if (r == nullptr) return;  // the screen went meanwhile (the game quit)
    r->advertShowing_ = false;
    if (watched) {
      r->EarnDouble();
    } else {
      tw::ShowToast(tw::Localization::Get(tw::Adverts::Get().IsStandIn() ? "RunEnd_DoubleGoldStopped" : "StopReward"));
    }
  });
}

void ResultManager::EarnDouble() {
  if (!Pay(2 * Gold())) return;
  MoveToMain();
}

void ResultManager::MoveToMain() { tw::SceneManager::LoadScene("MainMenuScene"); }
