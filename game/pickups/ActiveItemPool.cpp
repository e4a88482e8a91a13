/*
 * Moves containers between two lists: pool holds the free ones and usingObj those handed out.
 * Awake fills pool, Get takes from its front and EndUsing appends to its back, so the one returned
 * longest ago is reused first.
 */
#include "game/pickups/ActiveItemPool.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/pickups/ActiveItem.h"

void ActiveItemPool::Awake() {
  Instance = this;
  pool.reserve(kSize);
  usingObj.reserve(kSize);
  for (int i = 0; i < kSize; ++i) {
    tw::GameObject* o = tw::Templates::Instantiate(itemPrefab, &transform());
    if (o == nullptr) {
      tw::LogError("ActiveItemPool: no container template \"" + itemPrefab.name + "\"");
      // Stopping early leaves pool short or empty; Get then simply returns null sooner.
      return;
    }
    o->SetActive(false);
    ActiveItem* item = o->GetComponent<ActiveItem>();
    if (item == nullptr) {
      tw::LogError("ActiveItemPool: " + itemPrefab.name + " has no ActiveItem");
      tw::Destroy(o);
      return;
    }
    pool.emplace_back(item);
  }
}

ActiveItem* ActiveItemPool::Get() {
  while (!pool.empty()) {
    ActiveItem* item = pool.front().Get();
    pool.erase(pool.begin());
    // An entry whose object is gone is dropped for good, and the search goes on.
    if (item == nullptr) continue;
    usingObj.emplace_back(item);
    item->gameObject().SetActive(true);
    item->ResetItem();
    return item;
  }
  return nullptr;
}

void ActiveItemPool::EndUsing(ActiveItem* obj) {
  if (obj == nullptr) return;
  const auto it = std::find_if(usingObj.begin(), usingObj.end(), [obj](const tw::Ref<ActiveItem>& r) { return r == obj; });
  // Without this test a container returned twice would stand in pool twice and could be handed out
  // for two places at once.
  if (it == usingObj.end()) return;
  obj->gameObject().SetActive(false);
  usingObj.erase(it);
  pool.emplace_back(obj);
}
