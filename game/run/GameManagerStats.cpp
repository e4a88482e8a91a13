// The run's stat sheet: the permanent upgrades, the character's row, the map's row and hard mode,
// folded in as the run starts, and the character made with its share of them.
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/player/Player.h"
#include "game/player/PlayerData.h"
#include "game/profile/DataManager.h"
#include "game/profile/UpgradeEffects.h"
#include "game/run/GameManager.h"

namespace {

using Upgrade = DataManager::UpgradeName;

float Column(const CSVRow& row, std::string_view column) { return CSVObject::Float(row, column).value_or(0.0f); }
int IntColumn(const CSVRow& row, std::string_view column) { return CSVObject::Int(row, column).value_or(0); }

}  // namespace

int GameManager::UpgradeLevel(Upgrade u) {
  // The daily run is played without the shop's upgrades, the same for every player.
  const DataManager& dm = DataManager::Instance();
  return dm.dailyDate.empty() ? dm.GetUpgrade(u) : 0;
}

void GameManager::SetUpgrade() {
  const DataManager& dm = DataManager::Instance();
  // What each level adds is the shop's table, the one its descriptions show.
  auto F = [](Upgrade u) { return UpgradeEffects::Bonus(u, UpgradeLevel(u)); };
  auto L = [](Upgrade u) { return UpgradeEffects::WholeBonus(u, UpgradeLevel(u)); };
  damageAdjust += F(Upgrade::Deal);
  playerArmor += L(Upgrade::Armor);
  heal += F(Upgrade::Regeneration);
  coolAdjust += F(Upgrade::CoolDown);
  projectileSize += F(Upgrade::ProjectileArea);
  projectileSpeed += F(Upgrade::ProjectileSpeed);
  projectileDuration += F(Upgrade::ProjectileDuration);
  projectileNumber += L(Upgrade::ProjectileAmount);
  itemArea += F(Upgrade::ItemArea);
  expAdjust += F(Upgrade::EXP);
  goldAdjust += F(Upgrade::Money);
  rerollRest += L(Upgrade::Reroll);
  skipRest += L(Upgrade::Skip);
  luck += F(Upgrade::Luck);

  // Every run's own bonus. Character and map gold come later and are not doubled.
  goldAdjust *= 2;
  reviveRest += 1;

  if (dm.selectedCharacterAdjust) itemArea += Column(*dm.selectedCharacterAdjust, "GoldArea");
}

void GameManager::ResetPlayer() {
  DataManager& dm = DataManager::Instance();
  const tw::Template* t = !dm.selectedCharacterTemplate.empty() ? tw::Templates::Find(dm.selectedCharacterTemplate)
                          : playerData                           ? playerData->Find(dm.selectedCharacterKind)
                                                                 : nullptr;
  if (t == nullptr) {
    tw::LogError("GameManager: no character template for kind " +
                 std::string(PlayerData::KindName(dm.selectedCharacterKind)));
  } else if (tw::GameObject* o = tw::Templates::Instantiate(t, playerParent ? &playerParent->transform() : nullptr)) {
    player = o->GetComponent<Player>();
    if (!player) tw::LogError("GameManager: character template " + t->name + " has no Player");
  }
  if (Player* p = player.Get()) {
    p->MaxHP *= 1 + UpgradeEffects::Bonus(Upgrade::MaxHP, UpgradeLevel(Upgrade::MaxHP));
    p->HP = p->MaxHP;
    p->speed += UpgradeEffects::Bonus(Upgrade::Speed, UpgradeLevel(Upgrade::Speed));
    // The pickup radius is set once; later changes to itemArea do not resize it.
    if (tw::Transform* pickup = p->transform().Find("ItemCollider")) pickup->SetLocalScale({itemArea, itemArea, 1});
  }
  ShowLevel(1);
  dm.levelReached = 1;
  dm.playerDead = false;
}

void GameManager::SetCharacterAdjust() {
  const DataManager& dm = DataManager::Instance();
  if (!dm.selectedCharacterAdjust) {
    tw::LogError("Character Attribute Not Loaded");
    return;
  }
  const CSVRow& row = *dm.selectedCharacterAdjust;
  heal += Column(row, "Heal");
  playerArmor += IntColumn(row, "Armor");
  if (Player* p = player.Get()) p->speed += Column(row, "MoveSpeed");
  damageAdjust += Column(row, "Attack");
  projectileSize += Column(row, "Area");
  projectileSpeed += Column(row, "ProjectileSpeed");
  projectileDuration += Column(row, "Duration");
  projectileNumber += IntColumn(row, "ProjectileNumber");
  coolAdjust -= Column(row, "CoolDown");
  luck += Column(row, "Luck");
  expAdjust += Column(row, "EXP");
  goldAdjust += Column(row, "Gold");
}

void GameManager::SetMapAdjust() {
  const DataManager& dm = DataManager::Instance();
  if (dm.mapIsHard) {
    enemySpeed += 0.15f;
    enemyHP += 0.4f;
  }
  if (!dm.selectedMapAdjust) {
    tw::LogError("Map Attribute Not Loaded");
    return;
  }
  const CSVRow& row = *dm.selectedMapAdjust;
  projectileSpeed += Column(row, "ProjectileSpeed");
  enemySpeed += Column(row, "EnemySpeed");
  enemyHP += Column(row, "EnemyHP");
  luck += Column(row, "Luck");
  goldAdjust += Column(row, "Gold");
}
