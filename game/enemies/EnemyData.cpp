#include "game/enemies/EnemyData.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/enemies/Enemy.h"

const std::vector<tw::Ref<tw::GameObject>>& EnemyData::Prefabs() {
  if (made_) return prefabs_;
  made_ = true;
  // Made under an inactive holder, so none of them wakes up: no collider joins the trigger pass
  // and no animation runs.
  tw::GameObject* holder = tw::World::Get().Create("EnemyTemplates", &transform());
  holder->SetActive(false);
  holder_ = holder;
  prefabs_.reserve(Enemies.size());
  for (const tw::TemplateRef& ref : Enemies) {
    tw::GameObject* o = tw::Templates::Instantiate(ref, &holder->transform());
    if (o == nullptr) continue;
    if (o->GetComponent<Enemy>() == nullptr) {
      tw::LogError("EnemyData: enemy template " + ref.name + " has no Enemy");
      continue;
    }
    prefabs_.emplace_back(o);
  }
  logLine_.reserve(64);
  return prefabs_;
}

tw::GameObject* EnemyData::GetPrefab(std::string_view name) {
  // One buffer for the line, so asking at every spawn costs no allocation.
  logLine_.assign("find enemy ");
  logLine_.append(name);
  tw::LogDebug(logLine_);
  for (const tw::Ref<tw::GameObject>& p : Prefabs()) {
    tw::GameObject* o = p.Get();
    if (o != nullptr && o->name() == name) return o;
  }
  return nullptr;
}

tw::GameObject* EnemyData::SetPrefabData(tw::GameObject* enemy, const tw::GameObject& prefab, bool isBoss,
                                         int playerLevel) {
  if (enemy == nullptr) return nullptr;
  if (Enemy* e = enemy->GetComponent<Enemy>()) e->SetData(prefab, isBoss, playerLevel);
  return enemy;
}
