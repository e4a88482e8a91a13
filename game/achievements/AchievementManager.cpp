/*
 * Records unlocks in the profile, pays their gold and announces them, through the game services
 * when those are initialised and by an alert otherwise. UnlockAchievement adds to `queue`, Update
 * starts ShowAlert for one entry at a time, and isShowing holds the next back until the routine
 * has ended. The profile key, a prefix plus the identifier, is what makes an unlock count once.
 * Becoming the scene's manager runs Initialize, which synchronises that record with the services
 * in both directions.
 */
#include "game/achievements/AchievementManager.h"

#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "engine/services/GameServices.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "game/achievements/AchievementAlert.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"

namespace {

// A Ref and not a plain pointer, since the manager goes with its scene: Instance() takes an empty
// Ref as the sign to make another.
tw::Ref<AchievementManager>& InstanceRef() {
  static tw::Ref<AchievementManager> instance;
  return instance;
}

// Gives a string of its own, for the service callbacks, which run without a manager and so cannot
// use KeyOf's shared room.
std::string ProfileKey(const std::string& key) {
  std::string out(ProfileKeys::AchievementPrefix);
  out += key;
  return out;
}

// The services answer on a later frame; the answer is only logged, as nothing is left to undo
// when a report fails: the profile keeps the unlock and the next scene's synchronisation retries.
void Report(const std::string& key) {
  // The key is captured by copy because the caller's string may be gone when the answer comes.
  tw::GameServices::Get().ReportProgress(key, 100, [key](bool ok) {
    tw::LogDebug("achievement " + key + " " + (ok ? "True" : "False"));
  });
}

// The local stand-in only knows the achievements it is told about; a platform client brings its
// own list.
void ProvideCatalogue() {
  if (auto* local = dynamic_cast<tw::LocalGameServices*>(&tw::GameServices::Get()))
    local->SetCatalogue(AchievementData::Instance().Catalogue());
}

// The slide lasts 1 s, and ShowAlert's waits count on that length; change them together.
void Slide(tw::RectTransform* rect, float from, float to, tw::Ease ease) {
  tw::Tweens::Value(rect, from, to, 1.0f, [rect](float y) { rect->anchoredPosition.y = y; }).SetEase(ease);
}

}  // namespace

// AddComponent may already have run Awake, which sets the Ref. The second test covers the case
// where it has not, so that Initialize runs once either way.
AchievementManager& AchievementManager::Instance() {
  if (AchievementManager* existing = InstanceRef().Get()) return *existing;
  tw::GameObject* object = tw::World::Get().Create("AchievementManager");
  AchievementManager* created = object->AddComponent<AchievementManager>();
  if (!InstanceRef()) created->BecomeInstance();
  return *InstanceRef().Get();
}

AchievementManager* AchievementManager::Existing() { return InstanceRef().Get(); }

void AchievementManager::Awake() {
  if (!InstanceRef()) {
    BecomeInstance();
  } else if (InstanceRef().Get() != this) {
    tw::LogDebug("AchievementManager: this scene has one already; the extra one does nothing");
  }
}

// The Ref is set first, so that a call to Instance() made during Initialize finds this manager and
// does not make a second.
void AchievementManager::BecomeInstance() {
  InstanceRef().Reset(this);
  Initialize();
}

void AchievementManager::Initialize() {
  ProvideCatalogue();
  SendAchievement();
  RetreiveAchevement();
  queue.clear();
}

bool AchievementManager::isUnlockAchievement(const std::string& key) const {
  return tw::PlayerPrefs::GetInt(KeyOf(key)) != 0;
}

// The result refers to the one shared buffer and changes with the next call, so use it before
// asking for another key. Assigning in place keeps the room reserved by PrepareForRun.
const std::string& AchievementManager::KeyOf(const std::string& key) const {
  keyRoom_.assign(ProfileKeys::AchievementPrefix).append(key);
  return keyRoom_;
}

void AchievementManager::PrepareForRun() {
  keyRoom_.reserve(256);
  const std::vector<AchievementData::AchievementContainer>& all = AchievementData::Instance().data;
  // The answers are dropped; the calls are made for the lookup itself, ahead of play.
  for (const AchievementData::AchievementContainer& c : all) {
    if (!c.key.empty()) isUnlockAchievement(c.key);
  }
  // Each achievement unlocks once, so the queue never holds more than all of them.
  queue.reserve(all.size());
  // A second call in the same scene keeps the alert it finds.
  if (!keptAlert_) {
    if (tw::GameObject* alert = MakeAlert()) {
      alert->SetActive(false);
      if (AchievementAlert* view = alert->GetComponent<AchievementAlert>()) view->KeepRoom();
      keptAlert_ = alert;
    }
  }
  // Made and dropped unstarted: the alert routine's frame is then waiting in its pool.
  { tw::Routine warm = ShowAlert(); }
}

// Without a canvas the alert is still instantiated, with no parent; callers must handle null for a
// missing template.
tw::GameObject* AchievementManager::MakeAlert() {
  tw::GameObject* canvas = tw::World::Get().Find("Canvas");
  if (canvas == nullptr) tw::LogError("AchievementManager: no \"Canvas\" in this scene to show the alert on");
  tw::GameObject* alert =
      tw::Templates::Instantiate("AchievementAlert", canvas != nullptr ? &canvas->transform() : nullptr);
  if (alert == nullptr) tw::LogError("AchievementManager: the \"AchievementAlert\" template is missing");
  return alert;
}

void AchievementManager::UnlockAchievement(const std::string& key) {
  if (key.empty()) return;  // an identifier missing from the table, already logged by its lookup
  // Players' mods change what a run is: a modded session unlocks nothing.
  if (DataManager::IsModdedSession()) return;
  if (isUnlockAchievement(key)) return;

  // Null for an identifier without a definition. Otherwise the pointer may wait in the queue, as
  // the containers do not move.
  const AchievementData::AchievementContainer* cont = AchievementData::Instance().GetAchievementFromKey(key);
  if (tw::GameServices::Get().IsInitialized()) {
    // The platform shows its own notice, so no alert of ours.
    Report(key);
  } else if (cont != nullptr) {
    queue.push_back(cont);
  }

  // The key must be set before AddGold, whose save is the one that writes it out.
  tw::PlayerPrefs::SetInt(KeyOf(key), 1);
  if (cont != nullptr) {
    DataManager::Instance().AddGold(cont->gold);  // saves the unlock with the gold
  } else {
    tw::PlayerPrefs::Save();
  }
}

void AchievementManager::SendAchievement() {
  tw::GameServices& services = tw::GameServices::Get();
  if (!services.IsInitialized()) return;
  // The callback captures nothing of the manager, so it does not matter if the scene has gone when
  // the list arrives.
  services.LoadAchievements([](std::vector<tw::ServiceAchievement> list) {
    for (const tw::ServiceAchievement& a : list) {
      if (!a.completed && tw::PlayerPrefs::GetInt(ProfileKey(a.id)) == 1) Report(a.id);
    }
  });
}

void AchievementManager::RetreiveAchevement() {
  tw::GameServices& services = tw::GameServices::Get();
  if (!services.IsInitialized()) return;
  services.LoadAchievements([](std::vector<tw::ServiceAchievement> list) {
    for (const tw::ServiceAchievement& a : list) {
      if (a.completed && tw::PlayerPrefs::GetInt(ProfileKey(a.id)) == 0) tw::PlayerPrefs::SetInt(ProfileKey(a.id), 1);
    }
    tw::PlayerPrefs::Save();
  });
}

void AchievementManager::Update() {
  if (isShowing || queue.empty()) return;
  // The flag is needed because alertEndedFrame_ starts at 0, which could pass for a real frame.
  // After an alert that ended in frame 900 the next starts in 901 at the earliest.
  if (alertEnded_ && tw::Time::frameCount <= alertEndedFrame_) return;
  StartCoroutine(ShowAlert());
}

// Needs a non-empty queue once it starts running; PrepareForRun may make one with an empty queue
// only because it never starts it.
tw::Routine AchievementManager::ShowAlert() {
  isShowing = true;
  // This refers to the container in AchievementData, not to the queue's slot, so it stays valid
  // after the erase.
  const AchievementData::AchievementContainer& cont = *queue.front();
  queue.erase(queue.begin());

  const bool kept = keptAlert_ && !keptAlert_->destroying();
  tw::Ref<tw::GameObject> alert = kept ? keptAlert_.Get() : MakeAlert();
  if (kept) alert->SetActive(true);

  const bool results = tw::SceneManager::ActiveScene() == "ResultScene";
  const float scale = results ? kResultScale : 1.0f;
  // The results position follows the scale: -180 × 0.625 = -112.5.
  const float shownY = results ? kResultShownY : kShownY;

  // Refs are held across the waits because the alert can disappear meanwhile; both are tested
  // again before use.
  tw::Ref<tw::RectTransform> rect;
  if (alert) {
    rect = alert->GetComponent<tw::RectTransform>();
    alert->transform().SetLocalScale({scale, scale, 1.0f});
    if (rect) {
      rect->anchoredPosition = {0.0f, kHiddenY};
      Slide(rect.Get(), kHiddenY, shownY, tw::Ease::OutQuad);
    }
    if (AchievementAlert* view = alert->GetComponent<AchievementAlert>()) {
      view->SetAchievement(cont);
      view->SetTextScale(scale);
    } else {
      tw::LogError("AchievementManager: the alert template has no AchievementAlert");
    }
  }

  co_await tw::WaitForSeconds{1.0f};  // sliding in
  co_await tw::WaitForSeconds{2.5f};  // in place
  if (rect) Slide(rect.Get(), shownY, kHiddenY, tw::Ease::InQuad);
  co_await tw::WaitForSeconds{1.0f};  // sliding out
  // One more second out of sight keeps alerts apart: 1 + 2.5 + 1 + 1 = 5.5 s in all.
  co_await tw::WaitForSeconds{1.0f};

  if (alert && alert == keptAlert_) {
    alert->SetActive(false);
  } else if (alert) {
    tw::Destroy(alert.Get());
  }
  isShowing = false;
  alertEnded_ = true;
  alertEndedFrame_ = tw::Time::frameCount;
}
