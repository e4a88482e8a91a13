/*
 * Makes up to 300 inactive numbers once and moves each between two lists, pool while free and
 * usingObj while on show. NewNumber reaches Get through Instance; Get takes from the front and
 * EndUsing appends at the back, so the number that has been free longest is reused first.
 */
#include "game/feedback/DamagePool.h"
#include "game/settings/GameSettings.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/scene/Tween.h"
#include "game/feedback/DamageNumber.h"

namespace {
// Each number on show runs three tweens; room for a full pool of them besides everything else.
constexpr size_t kTweenRoom = 3 * DamagePool::kSize + 300;
}  // namespace

void DamagePool::Start() {
  // Only ever raises the capacity, to at least 3 * 300 + 300 = 1200 tweens.
  if (tw::Tweens::Capacity() < kTweenRoom) tw::Tweens::SetCapacity(kTweenRoom);
  pool.reserve(kSize);
  usingObj.reserve(kSize);
  for (int i = 0; i < kSize; ++i) {
    tw::GameObject* o = tw::Templates::Instantiate(damagePrefab, &transform());
    if (o == nullptr) break;
    if (o->GetComponent<DamageNumber>() == nullptr) {
      tw::LogError("DamagePool: damagePrefab " + damagePrefab.name + " has no DamageNumber");
      tw::Destroy(o);
      break;
    }
    o->SetActive(false);
    pool.emplace_back(o);
  }
  Instance = this;
}

tw::GameObject* DamagePool::Get() {
  while (!pool.empty()) {
    tw::GameObject* o = pool.front().Get();
    pool.erase(pool.begin());
    // A destroyed number is dropped from the list for good and the next one is tried.
    if (o == nullptr) continue;
    usingObj.emplace_back(o);
    o->SetActive(true);
    return o;
  }
  return nullptr;
}

void DamagePool::EndUsing(tw::GameObject* obj) {
  if (obj == nullptr) return;
  obj->SetActive(false);
  const auto it = std::find_if(usingObj.begin(), usingObj.end(), [obj](const tw::Ref<tw::GameObject>& r) { return r == obj; });
  // Only a number on show goes back, so one ended twice is not listed twice.
  if (it == usingObj.end()) return;
  usingObj.erase(it);
  pool.emplace_back(obj);
}

DamageNumber* DamagePool::NewNumber() {
  DamagePool* p = Instance.Get();
  // The setting is tested before Get, so switched-off numbers take nothing out of the pool.
  if (p == nullptr || !GameSettings::Current().damageNumbers) return nullptr;
  tw::GameObject* o = p->Get();
  return o != nullptr ? o->GetComponent<DamageNumber>() : nullptr;
}
