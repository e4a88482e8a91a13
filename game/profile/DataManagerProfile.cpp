#include "game/profile/DataManager.h"

// The profile rules: the gold balance, the upgrade levels, the unlock flags and the lifetime
// totals, and the achievement tables the unlocks report through. Every change that depends on a
// stored value reads and writes it in one update of the store, so another process on the same
// profile (a second game, the shop of one while the other books a run) never loses it.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/profile/CSVReader.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileValues.h"
#include "game/profile/UpgradeLimits.h"

namespace {

using profile_values::FlagKey;
using profile_values::Saturated;
using profile_values::TruncateToInt;

DataManager::AchievementUnlocker& Unlocker() {
  static DataManager::AchievementUnlocker unlocker;
  return unlocker;
}

void SetAndSave(std::string_view key, int32_t value) {
  tw::PlayerPrefs::SetInt(key, value);
  tw::PlayerPrefs::Save();
}

// A value read from the profile, held to the range the game can use; a value outside it was
// written by something else (an editor, another version) and is reported.
int32_t ProfileInt(std::string_view key, int32_t min, int32_t max) {
  const int32_t stored = tw::PlayerPrefs::GetInt(key, 0);
  if (stored >= min && stored <= max) return stored;
  const int32_t held = std::clamp(stored, min, max);
  // Some values are read every frame (the gold on the HUD): each is reported once.
  static std::set<std::string, std::less<>> reported;
  if (!reported.emplace(key).second) return held;
  tw::LogError("profile value " + std::string(key) + " = " + std::to_string(stored) + " is outside [" +
               std::to_string(min) + ", " + std::to_string(max) + "]; " + std::to_string(held) + " is used");
  return held;
}

// Names of the upgrades, by UpgradeName value.
constexpr auto kUpgradeNames = std::to_array<std::string_view>(
    {"", "Deal", "Armor", "MaxHP", "Regeneration", "CoolDown", "ProjectileArea", "ProjectileSpeed",
     "ProjectileDuration", "ProjectileAmount", "Speed", "ItemArea", "EXP", "Money", "Reroll", "Skip", "Luck"});
static_assert(kUpgradeNames.size() == DataManager::kUpgradeSlots, "one name per upgrade");

// Which achievement belongs to which relic, weapon and evolution, by identifier constant. The
// identifiers themselves are this deployment's, kept in the "Achievement" table.
const std::pair<const char*, const char*> kRelicAchievements[] = {
    {"Relic_Hat_Name", "achievement_get_wizard_hat"},
    {"Relic_Armor_Name", "achievement_get_plate_armor"},
    {"Relic_Glove_Name", "achievement_get_comfortable_gloves"},
    {"Relic_Mushroom_Name", "achievement_get_poison_mushroom"},
    {"Relic_Liquor_Name", "achievement_get_elixir_of_courage"},
    {"Relic_RedCrown_Name", "achievement_get_red_crown"},
    {"Relic_Ribbon_Name", "achievement_get_charming_ribbon"},
    {"Relic_Bandage_Name", "achievement_get_bandage"},
    {"Relic_Shoes_Name", "achievement_get_leather_shoes"},
    {"Relic_Book_Name", "achievement_get_book_of_penetration"},
    {"Relic_Scissors_Name", "achievement_get_scissors"},
    {"Relic_Necklace_Name", "achievement_get_blessed_necklace"},
    {"Relic_Cloak_Name", "achievement_get_black_cloak"},
};

const std::pair<const char*, const char*> kWeaponAchievements[] = {
    {"Bomb", "achievement_get_bomb_to_level_6"},
    {"Circle Lightning", "achievement_get_energy_barrier_to_level_6"},
    {"Dagger", "achievement_get_dagger_to_level_6"},
    {"Eyes", "achievement_get_eye_to_level_6"},
    {"Fire Boomerang", "achievement_get_flaming_boomerang_to_level_6"},
    {"Lightning", "achievement_get_lightning_to_level_6"},
    {"Music Note", "achievement_get_red_sound_to_level_6"},
    {"Reflecting Spear", "achievement_get_dancing_spears_to_level_6"},
    {"Scythe", "achievement_get_scythe_to_level_6"},
    {"Sickle", "achievement_get_sickle_to_level_6"},
    {"Tornado", "achievement_get_cyclone_to_level_6"},
    {"Whip", "achievement_get_whip_to_level_6"},
    {"Wooden Cross", "achievement_get_wooden_cross_to_level_6"},
    {"XCross", "achievement_get_brass_star_to_level_6"},
};

const std::pair<WeaponKind, const char*> kEvolutionAchievements[] = {
    {WeaponKind::Bomb, "achievement_evolve_bomb"},
    {WeaponKind::CircleLightning, "achievement_evolve_energy_barrier"},
    {WeaponKind::Dagger, "achievement_evolve_dagger"},
    {WeaponKind::Eyes, "achievement_evolve_eye"},
    {WeaponKind::FireBoomerang, "achievement_evolve_flaming_boomerang"},
    {WeaponKind::Lightning, "achievement_evolve_lightning"},
    {WeaponKind::MusicNote, "achievement_evolve_red_sound"},
    {WeaponKind::ReflectingSpear, "achievement_evolve_dancing_spears"},
    {WeaponKind::Scythe, "achievement_evolve_scythe"},
    {WeaponKind::Sickle, "achievement_evolve_sickle"},
    {WeaponKind::Tornado, "achievement_evolve_cyclone"},
    {WeaponKind::Whip, "achievement_evolve_whip"},
    {WeaponKind::WoodenCross, "achievement_evolve_wooden_cross"},
    {WeaponKind::XCross, "achievement_evolve_brass_star"},
};

// Identifier constant name -> this deployment's identifier, from the "Achievement" table.
std::map<std::string, std::string, std::less<>> LoadAchievementIdentifiers() {
  std::map<std::string, std::string, std::less<>> ids;
  const auto text = tw::Resources::LoadOwnText("Achievement");
  if (!text) {
    tw::LogError("Achievement table not found; relic, weapon and evolution achievements are off");
    return ids;
  }
  for (const CSVRow& row : CSVReader::Read(*text, "Achievement").dict) {
    const auto constant = CSVObject::Text(row, "Constant");
    const auto id = CSVObject::Text(row, "Android Key");
    if (constant && id && !id->empty()) ids.emplace(*constant, *id);
  }
  return ids;
}

}  // namespace

void DataManager::SetAchievementUnlocker(AchievementUnlocker unlocker) { Unlocker() = std::move(unlocker); }

void DataManager::Initialize() {
  // Runs on every launch, so these stay unlocked whatever the store or a cloud load held.
  tw::PlayerPrefs::SetInt(FlagKey(MAP_UNLOCK, "Moor"), 1);
  tw::PlayerPrefs::SetInt(FlagKey(CHAR_UNLOCK, "Priestess"), 1);
  tw::PlayerPrefs::SetInt(FlagKey(CHAR_UNLOCK, "Grandma"), 1);
  tw::PlayerPrefs::SetInt(FlagKey(CHAR_UNLOCK, "AssassinBomber"), 1);
  tw::PlayerPrefs::Save();

  const auto ids = LoadAchievementIdentifiers();
  auto identifier = [&ids](const char* constant) -> const std::string* {
    const auto it = ids.find(std::string_view(constant));
    if (it != ids.end()) return &it->second;
    if (!ids.empty()) tw::LogError(std::string("Achievement table has no identifier for ") + constant);
    return nullptr;
  };
  relicAchievementCodes.clear();
  for (const auto& [relic, constant] : kRelicAchievements) {
    if (const std::string* id = identifier(constant)) relicAchievementCodes.emplace(relic, *id);
  }
  weaponAchievementCodes.clear();
  for (const auto& [weapon, constant] : kWeaponAchievements) {
    if (const std::string* id = identifier(constant)) weaponAchievementCodes.emplace(weapon, *id);
  }
  evolutionAchievementCodes.clear();
  for (const auto& [kind, constant] : kEvolutionAchievements) {
    if (const std::string* id = identifier(constant)) evolutionAchievementCodes.emplace(kind, *id);
  }
}

int DataManager::GetGold() const {
  return ProfileInt(ProfileKeys::Gold, 0, std::numeric_limits<int32_t>::max());
}

bool DataManager::AddGold(int g) {
  return tw::PlayerPrefs::Update([&] {
    tw::PlayerPrefs::SetInt(ProfileKeys::Gold, std::max(0, Saturated(int64_t{GetGold()} + g)));
    return true;
  });
}

std::string DataManager::GetUpgradeName(int index) {
  std::string key(ProfileKeys::UpgradePrefix);
  if (index >= 1 && index < static_cast<int>(kUpgradeNames.size())) {
    key += kUpgradeNames[static_cast<size_t>(index)];
  } else {
    key += std::to_string(index);
  }
  return key;
}

int DataManager::GetUpgrade(UpgradeName kind) const { return GetUpgrade(static_cast<int>(kind)); }

int DataManager::GetUpgrade(int index) const {
  return ProfileInt(GetUpgradeName(index), 0, UpgradeLimits::Max(index));
}

int DataManager::SetUpgrade(int index, int value) {
  SetAndSave(GetUpgradeName(index), value);
  return value;
}

int DataManager::AddUpgrade(int index) {
  int level = 0;
  const bool saved = tw::PlayerPrefs::Update([&] {
    level = std::min(GetUpgrade(index) + 1, UpgradeLimits::Max(index));
    tw::PlayerPrefs::SetInt(GetUpgradeName(index), level);
    return true;
  });
  return saved ? level : GetUpgrade(index);
}

bool DataManager::PurchaseUpgrade(int index, int64_t price, int* level) {
  int32_t bought = 0;
  const bool done = tw::PlayerPrefs::Update([&] {
    const int32_t gold = GetGold();
    const int32_t owned = GetUpgrade(index);
    if (price < 0 || price > gold || owned >= UpgradeLimits::Max(index)) return false;
    bought = owned + 1;
    tw::PlayerPrefs::SetInt(ProfileKeys::Gold, static_cast<int32_t>(gold - price));
    tw::PlayerPrefs::SetInt(GetUpgradeName(index), bought);
    return true;
  });
  if (done && level != nullptr) *level = bought;
  return done;
}

bool DataManager::RefundUpgrade(int index, int64_t refund) {
  if (refund < 0) return false;
  return tw::PlayerPrefs::Update([&] {
    const int64_t gold = std::min<int64_t>(int64_t{GetGold()} + refund, std::numeric_limits<int32_t>::max());
    tw::PlayerPrefs::SetInt(ProfileKeys::Gold, static_cast<int32_t>(gold));
    tw::PlayerPrefs::SetInt(GetUpgradeName(index), 0);
    return true;
  });
}

bool DataManager::PurchaseUnlock(std::string_view unlockKind, std::string_view unlockKey, int64_t price) {
  // Nothing to buy: a mod's hero or map is open already, and it may not add a key.
  if (IsPlayersContent(unlockKind, unlockKey)) return true;
  return tw::PlayerPrefs::Update([&] {
    const int32_t gold = GetGold();
    if (price < 0 || price > gold) return false;
    tw::PlayerPrefs::SetInt(ProfileKeys::Gold, static_cast<int32_t>(gold - price));
    tw::PlayerPrefs::SetInt(FlagKey(unlockKind, unlockKey), 1);
    return true;
  });
}

bool DataManager::GameEnd() {
  return tw::PlayerPrefs::Update([&] {
    const float healed = tw::PlayerPrefs::GetFloat(ProfileKeys::TotalHealed, 0.0f);
    const int32_t gold = tw::PlayerPrefs::GetInt(ProfileKeys::TotalGold, 0);
    const int32_t killed = tw::PlayerPrefs::GetInt(ProfileKeys::TotalKilled, 0);
    // Lifetime totals stop at the top of their range instead of wrapping or becoming infinite.
    const float healedTotal = healed + healedHP;
    tw::PlayerPrefs::SetFloat(ProfileKeys::TotalHealed,
                              std::isfinite(healedTotal) ? std::clamp(healedTotal, 0.0f, kMaxTotalHealed)
                                                         : (std::isfinite(healed) ? healed : 0.0f));
    tw::PlayerPrefs::SetInt(ProfileKeys::TotalGold, Saturated(int64_t{gold} + TruncateToInt(goldEarned)));
    tw::PlayerPrefs::SetInt(ProfileKeys::TotalKilled, Saturated(int64_t{killed} + enemyKilled));
    return true;
  });
}

namespace {
/// The flag key of an unlock asked in play, made in room kept for it.
const std::string& FlagKeyInRoom(std::string_view kind, std::string_view key) {
  static std::string room = [] {
    std::string s;
    s.reserve(128);
    return s;
  }();
  room.assign(kind).append(key);
  return room;
}
}  // namespace

void DataManager::PrepareUnlockChecks() const {
  // Each flag looked up once now: the profile remembers them, so a run's unlocks find them there.
  for (const auto& [relic, constant] : kRelicAchievements) tw::PlayerPrefs::GetInt(FlagKeyInRoom(RELIC_UNLOCK, relic), 0);
  std::string ult;
  for (const auto& [weapon, constant] : kWeaponAchievements) {
    tw::PlayerPrefs::GetInt(FlagKeyInRoom(WEAPON_UNLOCK, weapon), 0);
    ult.assign(weapon).append("Ult");
    tw::PlayerPrefs::GetInt(FlagKeyInRoom(WEAPON_UNLOCK, ult), 0);
  }
  tw::PlayerPrefs::GetInt(ProfileKeys::Gold, 0);
}

namespace {
bool& ModdedFlag() {
  static bool modded = false;
  return modded;
}
}  // namespace

void DataManager::SetModdedSession(bool modded) { ModdedFlag() = modded; }
bool DataManager::IsModdedSession() { return ModdedFlag(); }

void DataManager::Unlock(std::string_view unlockKind, std::string_view unlockKey) {
  if (IsPlayersContent(unlockKind, unlockKey)) return;
  if (IsModdedSession() && (unlockKind == RELIC_UNLOCK || unlockKind == WEAPON_UNLOCK)) return;
  // Looked at and set in one update: a flag another process set meanwhile is not reported twice.
  tw::PlayerPrefs::Update([&] {
    if (IsUnlock(unlockKind, unlockKey)) return true;
    if (unlockKind == RELIC_UNLOCK) {
      const auto it = relicAchievementCodes.find(unlockKey);
      // A relic without an achievement still gets its flag.
      if (it == relicAchievementCodes.end()) {
        tw::LogError("no achievement for relic " + std::string(unlockKey));
      } else if (Unlocker()) {
        Unlocker()(it->second);
      }
    }
    // Made again: the achievement just reported may have asked for a flag of its own.
    tw::PlayerPrefs::SetInt(FlagKeyInRoom(unlockKind, unlockKey), 1);
    return true;
  });
}

std::vector<std::string> DataManager::RelicUnlockKeys() {
  std::vector<std::string> out;
  for (const auto& [relic, constant] : kRelicAchievements) out.emplace_back(relic);
  return out;
}

std::vector<std::string> DataManager::WeaponUnlockNames() {
  std::vector<std::string> out;
  for (const auto& [weapon, constant] : kWeaponAchievements) out.emplace_back(weapon);
  return out;
}

bool DataManager::IsPlayersContent(std::string_view unlockKind, std::string_view unlockKey) {
  const std::string_view table = unlockKind == CHAR_UNLOCK ? "Characters" : unlockKind == MAP_UNLOCK ? "Maps" : "";
  if (table.empty() || unlockKey.empty()) return false;
  const auto own = tw::Resources::LoadOwnText(table);
  const auto now = tw::Resources::LoadText(table);
  if (!own || !now || *own == *now) return false;
  return CSVReader::Read(*own).GetDictByCode("Code", unlockKey) == nullptr &&
         CSVReader::Read(*now).GetDictByCode("Code", unlockKey) != nullptr;
}

bool DataManager::IsUnlock(std::string_view unlockKind, std::string_view unlockKey) {
  // A mod's hero or map is open from the start and has no flag: a mod never adds a profile key.
  if (IsPlayersContent(unlockKind, unlockKey)) return true;
  return ProfileInt(FlagKeyInRoom(unlockKind, unlockKey), 0, 1) == 1;
}
