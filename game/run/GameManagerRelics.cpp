// The run driver's relic boxes, their pointer arrows, the relic chest and the relics it grants.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/achievements/AchievementConditions.h"
#include "game/enemies/Enemy.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/panels/RelicPanel.h"
#include "game/relics/RelicData.h"
#include "game/weapons/WeaponData.h"

// Keeps a fixed stock of relic boxes and arrows for the run and turns an opened box into gold or a
// choice of relic. A box moves from relicBoxPool to relicBoxes when an enemy drops it and back
// again when it is picked up, while UpdateRelicArrows points at the boxes out of sight. Opening
// leads through OpenRelicChest to the panel, and GetRelic then applies a chosen relic to the run's
// stats and the HUD row. The pools must be filled here before boxes can drop; the icons from
// MakeRelicIcons are optional, since GetRelic falls back to the template.
void GameManager::ResetRelicBox() {
  relicsOwned.clear();
  for (tw::Ref<tw::GameObject>& box : relicBoxes) {
    if (box) relicBoxPool.push_back(box);
  }
  relicBoxes.clear();
  for (tw::Ref<tw::GameObject>& box : relicBoxPool) {
    if (box) tw::Destroy(box.Get());
  }
  relicBoxPool.clear();
  for (tw::Ref<tw::GameObject>& arrow : relicArrowPool) {
    if (arrow) tw::Destroy(arrow.Get());
  }
  relicArrowPool.clear();
  relicBoxPool.reserve(MAXRELIC);
  relicBoxes.reserve(MAXRELIC);
  relicArrowPool.reserve(MAXRELIC);
  tw::Transform* parent = relicBoxParent ? &relicBoxParent->transform() : nullptr;
  for (int i = 0; i < MAXRELIC; ++i) {
    if (tw::GameObject* box = tw::Templates::Instantiate(relicBoxPrefab, parent)) {
      box->SetActive(false);
      relicBoxPool.emplace_back(box);
    }
    if (tw::GameObject* arrow = tw::Templates::Instantiate(arrowPrefab)) {
      arrow->SetActive(false);
      relicArrowPool.emplace_back(arrow);
    }
  }
}

// Takes the box at the front of the pool, discarding entries whose object is gone. With MAXRELIC
// boxes already on the ground the pool is empty and the enemy drops nothing.
void GameManager::GenerateRelicBox(Enemy* e) {
  if (e == nullptr) return;
  while (!relicBoxPool.empty()) {
    tw::GameObject* box = relicBoxPool.front().Get();
    relicBoxPool.erase(relicBoxPool.begin());
    if (box == nullptr) continue;
    box->SetActive(true);
    relicBoxes.emplace_back(box);
    const tw::Vector3 at = e->transform().position();
    box->transform().SetPosition({at.x, at.y, 0});
    loot.boxesDropped += 1;
    return;
  }
}

// A run without a character passes the health test, so only cleared and playerDead can then keep a
// panel shut.
bool GameManager::CanOpenPanel() const {
  const Player* p = player.Get();
  return !cleared && !DataManager::Instance().playerDead && (p == nullptr || p->HP > 0);
}

void GameManager::GetRelicBox(tw::GameObject* box) {
  if (box == nullptr) return;
  // The box stays on the ground while a panel is open or the run is over; the character's
  // contact collider is renewed every half second, so it is picked up once that has passed.
  if (popup || !CanOpenPanel()) return;
  // Only a box listed as on the ground counts, so a repeated contact pays nothing. The iterator is
  // used again after the chest has opened, so nothing called in between may change relicBoxes.
  const auto it = std::find_if(relicBoxes.begin(), relicBoxes.end(), [box](const tw::Ref<tw::GameObject>& r) { return r == box; });
  if (it == relicBoxes.end()) return;
  PlayEffect("GemsChest_Open");
  OpenRelicChest();
  box->SetActive(false);
  relicBoxes.erase(it);
  relicBoxPool.emplace_back(box);
  loot.boxesOpened += 1;
}

void GameManager::OpenRelicChest() {
  // A chest with nothing left to offer (every relic at its highest level, no evolution due)
  // pays out instead of opening.
  if (!RelicPanel::HasOffer(*this)) {
    GetGold(emptyChestGold);
    return;
  }
  OpenRelicPanel();
}

// Makes the HUD icons ahead of time, so that taking a relic normally just moves a finished one
// into the row. A repeated call rebuilds the spares; icons already handed to the HUD have left the
// list and stay.
void GameManager::MakeRelicIcons() {
  for (tw::Ref<tw::GameObject>& spare : relicIconSpares_) {
    if (spare) tw::Destroy(spare.Get());
  }
  relicIconSpares_.clear();
  if (relicIconHolder_) tw::Destroy(relicIconHolder_.Get());
  relicIconHolder_ = {};
  RelicData* data = relicData.Get();
  if (data == nullptr) return;
  // The holder sits beside the HUD row so the icons wake up in the same canvas; it is switched
  // off once they are made, so it never shows nor takes part in any layout.
  tw::Transform* row = relicParent ? &relicParent->transform() : nullptr;
  tw::GameObject* holder = tw::World::Get().Create("RelicIcons", row != nullptr ? row->parent() : nullptr);
  if (holder == nullptr) return;
  relicIconHolder_ = holder;
  int total = 0;
  std::vector<RelicKind> seen;
  for (const tw::Ref<Relic>& r : data->relicsUnlocked) {
    if (!r || r->kind == RelicKind::Nothing) continue;
    // One batch per kind: if several unlocked relics share a kind, the first one's maxLevel
    // decides the number of copies.
    if (std::find(seen.begin(), seen.end(), r->kind) != seen.end()) continue;
    seen.push_back(r->kind);
    const tw::Template* prefab = data->GetPrefab(r->kind);
    if (prefab == nullptr) continue;
    // At least one copy and at most MAXRELIC, so a maxLevel of 0 still gives one icon.
    const int copies = std::clamp(r->maxLevel, 1, MAXRELIC);
    for (int i = 0; i < copies; ++i) {
      tw::GameObject* icon = tw::Templates::Instantiate(prefab, &holder->transform());
      if (icon == nullptr) break;
      icon->SetActive(false);
      relicIconSpares_.emplace_back(icon);
      total += 1;
    }
  }
  holder->SetActive(false);
  relicsOwned.reserve(static_cast<size_t>(total) + 1);
  if (row != nullptr) row->ReserveChildren(row->childCount() + total + 1);
}

tw::GameObject* GameManager::OpenRelicPanel() {
  tw::GameObject* panel = relicPanel_.Get();
  if (panel == nullptr || panel->destroying() || relicCanvas.Get() == nullptr) {
    // A run whose chest template has been taken away opens none; one without a kept chest makes it.
    panel = OpenPanel(relicCanvas);
    if (panel == nullptr) return nullptr;
    if (tw::RectTransform* rect = panel->GetComponent<tw::RectTransform>()) {
      rect->SetOffsetMin({0, 0});
      rect->SetOffsetMax({0, 0});
    }
  } else {
    panel->SetActive(true);
    if (auto* chest = panel->GetComponent<RelicPanel>()) chest->Open();
  }
  // Set on both paths, because GetRelicBox tests popup to leave other boxes lying while this panel
  // is open.
  popup = panel;
  return panel;
}

// Finds where a ray from the view's centre at angle theta, in radians, meets a rectangle reaching
// cameraWidth sideways and cameraHeight up and down; both are half extents. With 16 and 9, beta is
// about 0.51, so theta 0 gives (16, 0), while pi/4, about 0.79, falls to the top edge and gives
// (9, 9).
tw::Vector3 GameManager::EdgeOfView(float theta) const {
  constexpr float pi = tw::kPi;
  while (theta < -pi) theta += 2 * pi;
  while (theta > pi) theta -= 2 * pi;
  const float w = cameraWidth;
  const float h = cameraHeight;
  const float beta = std::atan2(h, w);
  if (theta > -beta && theta <= beta) return {w, w * std::tan(theta), 0};
  if (theta > beta && theta <= pi - beta) return {h / std::tan(theta), h, 0};
  if (theta > pi - beta || theta <= -(pi - beta)) return {-w, -w * std::tan(theta), 0};
  return {-h / std::tan(theta), -h, 0};
}

// Arrows are not tied to boxes: each call deals them out afresh from the start of the pool, one
// for each box out of sight.
void GameManager::UpdateRelicArrows() {
  const Player* p = player.Get();
  size_t i = 0;
  if (p != nullptr) {
    const tw::Vector3 c = p->transform().position();
    for (const tw::Ref<tw::GameObject>& ref : relicBoxes) {
      const tw::GameObject* box = ref.Get();
      if (box == nullptr || i >= relicArrowPool.size()) continue;
      const tw::SpriteRenderer* sprite = box->GetComponent<tw::SpriteRenderer>();
      if (sprite == nullptr) sprite = box->GetComponentInChildren<tw::SpriteRenderer>();
      if (sprite != nullptr && sprite->isVisible()) continue;
      const tw::Vector3 at = box->transform().position();
      const float theta = std::atan2(at.y - c.y, at.x - c.x);
      tw::GameObject* arrow = relicArrowPool[i].Get();
      // Counted before the null test, so a lost arrow uses up its slot and the loop moves on to
      // the next one.
      i += 1;
      if (arrow == nullptr) continue;
      arrow->SetActive(true);
      // Radians become degrees, less 90 because the art points up when unrotated: a box straight
      // above has theta pi/2 and gives 0, one to the right gives -90. Only the child turns; the
      // root is just placed.
      if (arrow->transform().childCount() > 0) arrow->transform().GetChild(0)->SetLocalRotation(theta * 57.29578f - 90);
      const tw::Vector3 edge = EdgeOfView(theta);
      arrow->transform().SetPosition({c.x + edge.x, c.y + edge.y, 0});
    }
  }
  // Switches off arrows left from an earlier call. Without a character i is still 0, so this
  // covers the whole pool.
  for (; i < relicArrowPool.size(); ++i) {
    if (tw::GameObject* arrow = relicArrowPool[i].Get(); arrow != nullptr && arrow->activeSelf()) arrow->SetActive(false);
  }
}

// Returns the earliest copy of the kind, which is the one that carries its level.
Relic* GameManager::OwnedRelic(RelicKind kind) const {
  for (const tw::Ref<Relic>& r : relicsOwned) {
    if (r && r->kind == kind) return r.Get();
  }
  return nullptr;
}

// Each take of a relic adds another entry to relicsOwned, and the first of its kind also counts
// the takes: after three, the levels read 3, 1, 1. A relic of kind Nothing stands for a weapon
// evolution instead and returns before any of this.
void GameManager::GetRelic(const Relic* r) {
  if (r == nullptr) return;
  Player* p = player.Get();
  if (r->kind == RelicKind::Nothing) {
    const WeaponData* catalogue = WeaponData::instance();
    const WeaponData::Evolution* e = catalogue != nullptr ? catalogue->GetEvolution(r->weaponKind) : nullptr;
    // A placeholder for a weapon without an evolution rule has nothing to carry out.
    if (e == nullptr || p == nullptr) return;
    if (e->normal1 == WeaponKind::Nothing || e->normal2 == WeaponKind::Nothing) {
      p->UpgradeWeapon(r->weaponKind);
    } else {
      p->AddWeapon(r->weaponKind);
    }
    return;
  }
  const RelicKind kind = r->kind;
  DataManager::Instance().Unlock(DataManager::RELIC_UNLOCK, r->relicName);
  // Must run before the new copy is listed; otherwise a first take would find itself and end at
  // level 2.
  if (Relic* first = OwnedRelic(kind)) first->level += 1;

  tw::Transform* row = relicParent ? &relicParent->transform() : nullptr;
  tw::GameObject* icon = nullptr;
  for (auto it = relicIconSpares_.begin(); it != relicIconSpares_.end(); ++it) {
    tw::GameObject* spare = it->Get();
    const Relic* sr = spare != nullptr && !spare->destroying() ? spare->GetComponent<Relic>() : nullptr;
    if (sr == nullptr || sr->kind != kind) continue;
    // Erasing invalidates the iterator, so the loop has to end in this pass; the icon is reached
    // through spare.
    relicIconSpares_.erase(it);
    spare->transform().SetParent(row, false);
    spare->SetActive(true);
    icon = spare;
    break;
  }
  if (icon == nullptr) {
    // More takes than the kind has levels (or no icons made): one more from the template.
    const tw::Template* prefab = relicData ? relicData->GetPrefab(kind) : nullptr;
    icon = prefab != nullptr ? tw::Templates::Instantiate(prefab, row) : nullptr;
  }
  if (Relic* made = icon != nullptr ? icon->GetComponent<Relic>() : nullptr) {
    made->level = 1;
    relicsOwned.emplace_back(made);
    tw::Image* image = icon->GetComponent<tw::Image>();
    if (image == nullptr) image = icon->AddComponent<tw::Image>();
    image->sprite = made->icon;
  } else {
    tw::LogError("GameManager: no relic template of kind " + std::string(RelicKindName(kind)));
    if (icon != nullptr) tw::Destroy(icon);
  }
  if (p != nullptr) {
    // Counts copies, not kinds: three takes of one relic count as three.
    p->UnlockAchievement(AchievementConditions::RelicsOwned(static_cast<int>(relicsOwned.size())));
  }

  // Adds one level's step per take, whether or not an icon could be made. Steps add up rather than
  // multiply: two CoolAdjust takes lower coolAdjust by 0.1 in all. Speed is the one kind stored on
  // the character, so without one it changes nothing.
  switch (kind) {
    case RelicKind::ProjectileSize: projectileSize += Relic::projectilsSizeConstant; break;
    case RelicKind::ProjectileSpeed: projectileSpeed += Relic::projectilsSpeedConstant; break;
    case RelicKind::ProjectileNumber: projectileNumber += 1; break;
    case RelicKind::Speed: if (p != nullptr) p->speed += 0.15f; break;
    case RelicKind::Damage: damageAdjust += 0.1f; break;
    case RelicKind::CoolAdjust: coolAdjust += -0.05f; break;
    case RelicKind::Critical:
      criticalProbability += 5;
      criticalDamage += 0.2f;
      break;
    case RelicKind::Penetrate: penetrateAdjust += 1; break;
    case RelicKind::Exp: expAdjust += 0.08f; break;
    case RelicKind::Armor: damageGot += -0.1f; break;
    case RelicKind::Heal: heal += 0.15f; break;
    case RelicKind::Vampiric: vampiric += 0.0005f; break;
    case RelicKind::Duration: projectileDuration += 0.1f; break;
    case RelicKind::Nothing: break;
  }
}
