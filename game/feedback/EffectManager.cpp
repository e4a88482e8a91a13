/*
 * Shows blood splashes and flame bursts from two pools filled in Start. Each request moves the
 * object that has been free longest to the used list, places and starts it, and launches a
 * coroutine that waits out its time and puts it back. The used list guards the return: an object
 * not on it is ignored, so none is listed as free twice.
 */
#include "game/feedback/EffectManager.h"

#include <algorithm>

#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace {
using List = std::vector<tw::Ref<tw::GameObject>>;

tw::GameObject* TakeFirst(List& free, List& used) {
  while (!free.empty()) {
    tw::GameObject* o = free.front().Get();
    free.erase(free.begin());
    if (o == nullptr) continue;
    used.emplace_back(o);
    return o;
  }
  return nullptr;
}

void GiveBack(tw::GameObject* o, List& free, List& used) {
  const auto it = std::find_if(used.begin(), used.end(), [o](const tw::Ref<tw::GameObject>& r) { return r == o; });
  if (it == used.end()) return;
  used.erase(it);
  free.emplace_back(o);
}
}  // namespace

void EffectManager::Start() {
  Fill(bloodPrefab, kBloodCount, bloodPool);
  Fill(hitFirePrefab, kFireCount, hitPool);
  blood.reserve(kBloodCount);
  hit.reserve(kFireCount);
}

void EffectManager::Fill(const tw::TemplateRef& prefab, int count, List& free) {
  free.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    tw::GameObject* o = tw::Templates::Instantiate(prefab, &transform());
    // A template that cannot be made ends the fill early; the pool stays short and requests beyond
    // it are skipped.
    if (o == nullptr) return;
    o->SetActive(false);
    free.emplace_back(o);
  }
}

void EffectManager::MakeBlood(tw::Vector2 p) {
  tw::GameObject* o = TakeFirst(bloodPool, blood);
  if (o == nullptr) return;
  o->transform().SetPosition({p.x, p.y, 0});
  o->SetActive(true);
  if (tw::Animator* a = o->GetComponent<tw::Animator>()) a->Play("Blood", true);
  StartCoroutine(Bleed(o));
}

// The reference is held by value across the wait, so a splash destroyed meanwhile reads as null
// and is left alone.
tw::Routine EffectManager::Bleed(tw::Ref<tw::GameObject> splash) {
  co_await tw::WaitForSeconds{kBloodTime};
  if (tw::GameObject* o = splash.Get()) {
    o->SetActive(false);
    GiveBack(o, bloodPool, blood);
  }
}

void EffectManager::MakeFireHit(tw::GameObject& parent) {
  tw::GameObject* o = TakeFirst(hitPool, hit);
  if (o == nullptr) return;
  o->transform().SetParent(&parent.transform(), false);
  // Set after parenting, so both values are relative to the enemy: 0.4 below its origin, at 0.4 of
  // its scale.
  o->transform().SetLocalPosition({0, -0.4f, 0});
  o->transform().SetLocalScale({0.4f, 0.4f, 0.4f});
  o->SetActive(true);
  if (tw::ParticleSystem* ps = o->GetComponent<tw::ParticleSystem>()) ps->Play();
  StartCoroutine(Burn(o));
}

tw::Routine EffectManager::Burn(tw::Ref<tw::GameObject> burst) {
  co_await tw::WaitForSeconds{kFireTime};
  // The enemy may have gone back to its pool meanwhile; the burst comes home all the same.
  if (tw::GameObject* o = burst.Get()) {
    o->transform().SetParent(&transform(), false);
    o->SetActive(false);
    GiveBack(o, hitPool, hit);
  }
}
