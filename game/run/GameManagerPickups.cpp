// The run driver's experience gem pool: drops of killed enemies and collection of pickups.
#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/pickups/EXP.h"
#include "game/enemies/Enemy.h"
#include "game/run/GameManager.h"
#include "game/pickups/Item.h"
#include "game/profile/DataManager.h"
#include "engine/ui/Text.h"

// Gems still on the ground are moved into the pool first, so one loop destroys both sets. Room for
// MAXEXP is then kept in both lists. A template that cannot be made, or has no EXP, ends the
// filling early and leaves a shorter pool.
void GameManager::ResetEXPPool() {
  for (tw::Ref<EXP>& g : EXPs) {
    if (g) EXPspawnPool.push_back(g);
  }
  EXPs.clear();
  for (tw::Ref<EXP>& g : EXPspawnPool) {
    if (g) tw::Destroy(&g->gameObject());
  }
  EXPspawnPool.clear();
  EXPspawnPool.reserve(MAXEXP);
  EXPs.reserve(MAXEXP);
  for (int i = 0; i < MAXEXP; ++i) {
    tw::GameObject* o = tw::Templates::Instantiate(EXPPrefab);
    if (o == nullptr) return;
    o->SetActive(false);
    EXP* g = o->GetComponent<EXP>();
    if (g == nullptr) {
      tw::LogError("GameManager: EXPPrefab " + EXPPrefab.name + " has no EXP");
      tw::Destroy(o);
      return;
    }
    EXPspawnPool.emplace_back(g);
  }
}

// Small worths become a chance of a round gem, so few gems lie about while the average stays v. A
// worth of 4 gives a gem of 10 when the roll is under 4, four times in ten; 0 or less gives
// nothing.
float GameManager::DropValue(float v) {
  if (v <= 1) return tw::Random::Range(0.0f, 1.0f) < v ? 1.0f : 0.0f;
  if (v <= 10) return tw::Random::Range(0.0f, 10.0f) < v ? 10.0f : 0.0f;
  return v;
}

void GameManager::GenerateExp(Enemy* e) {
  if (e == nullptr) return;
  const float v = e->EXP;
  if (EXPs.size() >= static_cast<size_t>(MAXEXP)) {
    // No gem is lost: the whole worth goes into one of the oldest gems on the ground.
    const int i = tw::Random::Range(0, kMergeOldest);
    if (EXP* g = EXPs[static_cast<size_t>(i)].Get()) g->addExp(v);
    return;
  }
  const float value = DropValue(v);
  if (value <= 0) return;
  // Entries whose gem has been destroyed are thrown away until a usable one turns up; with the
  // pool empty nothing drops.
  while (!EXPspawnPool.empty()) {
    EXP* g = EXPspawnPool.front().Get();
    EXPspawnPool.erase(EXPspawnPool.begin());
    if (g == nullptr) continue;
    g->setExp(value);
    g->gameObject().SetActive(true);
    g->isEating = false;
    EXPs.emplace_back(g);
    loot.gemsDropped += 1;
    const tw::Vector3 at = e->transform().position();
    g->transform().SetPosition({at.x, at.y, 0});
    return;
  }
}

void GameManager::ItemGot(Item* i) {
  if (i == nullptr) return;
  switch (i->kind) {
    case Item::ItemKind::GOLD:
      GetGold(Item::kGold);
      break;
    case Item::ItemKind::MAGNET:
    case Item::ItemKind::BOMB:
    case Item::ItemKind::POISON:
    case Item::ItemKind::MEAT:
      AddItemToQueue(i);
      break;
    case Item::ItemKind::EXP: {
      PlayEffect("item");
      const auto it = std::find_if(EXPs.begin(), EXPs.end(), [i](const tw::Ref<EXP>& r) { return r.Get() == i; });
      // Only a gem on the ground goes back, so one collected twice is not pooled twice.
      if (it == EXPs.end()) break;
      // Copied to the pool before the erase, which invalidates the iterator. It joins at the back
      // while GenerateExp takes from the front, so gems are reused in turn.
      EXPspawnPool.push_back(*it);
      EXPs.erase(it);
      loot.gemsCollected += 1;
      i->gameObject().SetActive(false);
      break;
    }
    default:
      break;
  }
}

void GameManager::GetGold(int gold) {
  // Played, not layered: a burst of coins sounds as one chime restarting, not a roar.
  PlayEffect("coin");
  ShowGoldGot(goldGot + goldAdjust * static_cast<float>(gold));
}

void GameManager::ShowGoldGot(float gold) {
  goldGot = gold;
  DataManager::Instance().goldEarned = goldGot;
  if (tw::Text* t = goldText.Get()) t->SetText(tw::Localization::Number(static_cast<int>(goldGot)));
}
