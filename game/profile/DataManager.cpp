/*
 * Keeps the player's state: the character and map chosen for a run with their modifier rows,
 * damage and holding time per weapon, and the gold, upgrades and unlock flags stored in
 * PlayerPrefs. Instance() reaches the one shared object, creating it on demand and keeping it
 * across scenes; registering it also loads the achievement identifiers that Unlock uses.
 * InitializeDPS sets up the damage records, AddWeapon, RemoveWeapon and AddDeal fill them, and the
 * Get calls read them. Gold and upgrade levels are range-checked on reading, and purchases write
 * the gold and the bought item through one ProfileTransaction.
 */
#include "game/profile/DataManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/profile/CSVReader.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileTransaction.h"

namespace {

// Shared by Instance, Existing, Awake and BecomeInstance; only BecomeInstance sets it.
tw::Ref<DataManager>& InstanceRef() {
  static tw::Ref<DataManager> instance;
  return instance;
}

// Holds nothing until SetAchievementUnlocker is called, so Unlock tests it before calling it.
DataManager::AchievementUnlocker& Unlocker() {
  static DataManager::AchievementUnlocker unlocker;
  return unlocker;
}

// InitializeDPS sizes dealByWeapon with this, and Record gives null for any kind at or past it. A
// new kind to be recorded needs this raised, or its damage and time are dropped without a message.
constexpr int kRecordedKinds = 18;  // Whip to FairyExplosion

// Kinds that only exist as the merge of two weapons: they have no normal form, so all their time
// and damage go to record 0.
bool IsTwoWeaponUlt(WeaponKind kind) {
  return kind == WeaponKind::ButterflyBlade || kind == WeaponKind::GoldenStar;
}

float EngineTime() { return static_cast<float>(tw::Time::time); }

std::string FlagKey(std::string_view kind, std::string_view key) {
  std::string out(kind);
  out += key;
  return out;
}

// Saves on every call. Code that changes several values at once, such as Initialize and GameEnd,
// sets them directly and saves once at the end.
void SetAndSave(std::string_view key, int32_t value) {
  tw::PlayerPrefs::SetInt(key, value);
  tw::PlayerPrefs::Save();
}

// Counters the profile keeps stop at the ends of their range rather than wrap.
int32_t Saturated(int64_t value) {
  // The sum must already be formed in 64 bits by the caller: 2147483647 + 1 arrives here as
  // 2147483648 and leaves as 2147483647. Added as 32-bit values, it would have overflowed before
  // this could act.
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A value read from the profile, held to the range the game can use; a value outside it was
// written by something else (an editor, another version) and is reported.
int32_t ProfileInt(std::string_view key, int32_t min, int32_t max) {
  // A missing key reads as 0, which lies inside the ranges used here because they start at 0.
  const int32_t stored = tw::PlayerPrefs::GetInt(key, 0);
  if (stored >= min && stored <= max) return stored;
  const int32_t held = std::clamp(stored, min, max);
  // Some values are read every frame (the gold on the HUD): each is reported once.
  static std::set<std::string, std::less<>> reported;
  // Only the message is limited to once per key; the value is still held on each call. The stored
  // value is not rewritten: gold of -5 reads as 0 and stays -5 in the profile until something sets
  // it.
  if (!reported.emplace(key).second) return held;
  tw::LogError("profile value " + std::string(key) + " = " + std::to_string(stored) + " is outside [" +
               std::to_string(min) + ", " + std::to_string(max) + "]; " + std::to_string(held) + " is used");
  return held;
}

// The ranges of the character and map modifiers; any other column is a fraction added to a
// multiplier, between -100 % and +1000 %.
struct ModifierRange {
  std::string_view column;
  float min;
  float max;
};
// Matched by exact column name. The bounds are whole numbers, which lets LoadRow turn a held value
// back into an integer without loss, and 0 lies in every range, so a cell replaced by 0 needs no
// range check.
constexpr ModifierRange kModifierRanges[] = {
    {"Price", 0, 10000000}, {"Heal", 0, 10}, {"Armor", -10, 10}, {"ProjectileNumber", 0, 10}};
// The empty name is a placeholder that is not compared with anything: RangeOf returns this entry
// when its search finds no match.
constexpr ModifierRange kDefaultModifierRange{"", -1, 10};

// Returns a reference to one of the constants above, so it stays valid for the whole program.
const ModifierRange& RangeOf(std::string_view column) {
  for (const ModifierRange& r : kModifierRanges) {
    if (r.column == column) return r;
  }
  return kDefaultModifierRange;
}

int32_t TruncateToInt(float value) {
  // 2147483520 is the largest float below 2^31; from there on the result is pinned to the end of
  // the integer range, because casting a float that does not fit is undefined. The test is written
  // negated so that NaN, for which every comparison is false, also enters the branch.
  if (!(std::fabs(value) < 2147483520.0f)) {
    if (std::isnan(value)) return 0;
    return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  // The cast drops the fraction towards zero: 12.9 gives 12 and -7.9 gives -7.
  return static_cast<int32_t>(value);
}

// Names of the upgrades, by UpgradeName value.
constexpr std::array<std::string_view, 17> kUpgradeNames = {"",
                                                            "Deal",
                                                            "Armor",
                                                            "MaxHP",
                                                            "Regeneration",
                                                            "CoolDown",
                                                            "ProjectileArea",
                                                            "ProjectileSpeed",
                                                            "ProjectileDuration",
                                                            "ProjectileAmount",
                                                            "Speed",
                                                            "ItemArea",
                                                            "EXP",
                                                            "Money",
                                                            "Reroll",
                                                            "Skip",
                                                            "Luck"};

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

// The names on the left also serve as unlock keys: PrepareUnlockChecks and WeaponUnlockNames walk
// this table. Changing the spelling of one makes them ask for a different stored flag.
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

// Keyed by kind rather than by name. The two-weapon merges, ButterflyBlade and GoldenStar, have no
// entry.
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
  const auto text = tw::Resources::LoadText("Achievement");
  if (!text) {
    tw::LogError("Achievement table not found; relic, weapon and evolution achievements are off");
    return ids;
  }
  for (const CSVRow& row : CSVReader::Read(*text, "Achievement").dict) {
    const auto constant = CSVObject::Text(row, "Constant");
    const auto id = CSVObject::Text(row, "Android Key");
    // Rows without a constant or with an empty identifier are left out, so Initialize reports them
    // as missing. When a constant appears twice, emplace keeps the first row.
    if (constant && id && !id->empty()) ids.emplace(*constant, *id);
  }
  return ids;
}

// Finds the row with this code and returns a copy whose modifier cells are all numbers within
// their ranges. It gives nothing when the table, its "Code" column or the row is missing. The
// table is loaded and parsed again on each call.
std::optional<CSVRow> LoadRow(std::string_view table, std::string_view code) {
  const auto text = tw::Resources::LoadText(table);
  if (!text) {
    tw::LogError(std::string(table) + " table not found");
    return std::nullopt;
  }
  const CSVObject csv = CSVReader::Read(*text, table);
  if (csv.dict.empty() || !csv.RequireColumns({"Code"})) return std::nullopt;
  const CSVRow* row = csv.GetDictByCode("Code", code);
  if (row == nullptr) {
    tw::LogError(std::string(table) + " table has no row with code " + std::string(code));
    return std::nullopt;
  }
  // Every other cell of the character and map tables is a modifier the run adds up: a cell that
  // is no number would be read as 0 without a word, so it is reported and made a 0.
  CSVRow checked = *row;
  // The row's position in dict, worked out from its address, so that Where can name the place in
  // the table for the messages below. This needs `row` to point into csv.dict and not into the
  // copy.
  const size_t index = static_cast<size_t>(row - csv.dict.data());
  for (auto& [column, value] : checked) {
    if (column == "Code" || column == "Name") continue;
    if (std::holds_alternative<std::string>(value)) {
      tw::LogError(csv.Where(index, column) + ": \"" + std::get<std::string>(value) + "\" is not a number; 0 is used");
      value = 0;
      continue;
    }
    const ModifierRange& range = RangeOf(column);
    // The conversion to float does not blur the comparison: integers up to 2^24 = 16777216 are
    // exact, and the largest bound is 10000000.
    const float number = std::holds_alternative<int32_t>(value) ? static_cast<float>(std::get<int32_t>(value))
                                                                 : std::get<float>(value);
    if (number >= range.min && number <= range.max) continue;
    const float held = std::clamp(number, range.min, range.max);
    tw::LogError(csv.Where(index, column) + ": " + CSVObject::Text(value) + " is outside [" +
                 CSVObject::Text(CSVValue(range.min)) + ", " + CSVObject::Text(CSVValue(range.max)) + "]; " +
                 CSVObject::Text(CSVValue(held)) + " is used");
    // The cell keeps its type: an integer Armor of 12 becomes the integer 10, and 12.5 becomes
    // 10.0. Code that asks which type a cell holds sees no change.
    if (std::holds_alternative<int32_t>(value)) {
      value = static_cast<int32_t>(held);
    } else {
      value = held;
    }
  }
  return checked;
}

}  // namespace

// Creates the manager on first use and gives the same one afterwards. Use Existing() where merely
// asking must not create it.
DataManager& DataManager::Instance() {
  if (DataManager* existing = InstanceRef().Get()) return *existing;
  tw::GameObject* object = tw::World::Get().Create("DataManager");
  DataManager* created = object->AddComponent<DataManager>();
  // Awake normally registered it already; registering here too keeps this sound if the object's
  // wake-up is ever deferred.
  if (!InstanceRef()) created->BecomeInstance();
  return *InstanceRef().Get();
}

DataManager* DataManager::Existing() { return InstanceRef().Get(); }

void DataManager::SetAchievementUnlocker(AchievementUnlocker unlocker) { Unlocker() = std::move(unlocker); }

void DataManager::Awake() {
  if (!InstanceRef()) {
    BecomeInstance();
    return;
  }
  // A second manager (say, one placed in a scene) is not kept across scenes, so re-entering that
  // scene does not pile up copies; the first instance stays the one everyone reaches.
  if (InstanceRef().Get() != this)
    tw::LogDebug("DataManager: an instance exists already; this one stays in its scene");
}

// Registers the object before Initialize runs, so a call to Instance() made during the set-up
// finds this object instead of creating a second one.
void DataManager::BecomeInstance() {
  InstanceRef().Reset(this);
  tw::World::Get().DontDestroyOnLoad(&gameObject());
  Initialize();
}

void DataManager::Initialize() {
  // Runs on every launch, so these stay unlocked whatever the store or a cloud load held.
  tw::PlayerPrefs::SetInt(FlagKey(MAP_UNLOCK, "Moor"), 1);
  // Set directly rather than through Unlock, so no achievement is looked up for them.
  tw::PlayerPrefs::SetInt(FlagKey(CHAR_UNLOCK, "Priestess"), 1);
  tw::PlayerPrefs::SetInt(FlagKey(CHAR_UNLOCK, "Grandma"), 1);
  tw::PlayerPrefs::SetInt(FlagKey(CHAR_UNLOCK, "AssassinBomber"), 1);
  tw::PlayerPrefs::Save();

  const auto ids = LoadAchievementIdentifiers();
  // Gives a pointer into `ids`, valid only while that map lives, hence the copies made below. With
  // an empty map it stays quiet, because a missing table was already reported once and would
  // otherwise repeat for each constant.
  auto identifier = [&ids](const char* constant) -> const std::string* {
    const auto it = ids.find(std::string_view(constant));
    if (it != ids.end()) return &it->second;
    if (!ids.empty()) tw::LogError(std::string("Achievement table has no identifier for ") + constant);
    return nullptr;
  };
  // Each of the three maps is emptied before it is filled: emplace does not replace an existing
  // entry, so a repeated call would otherwise keep old identifiers.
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

// The code and kind are stored even when the row cannot be loaded. In that case the adjustments
// are emptied, so none are left from an earlier choice, and false is returned.
bool DataManager::SelectCharacter(std::string_view code, PlayerKind kind) {
  selectedCharacter = std::string(code);
  selectedCharacterKind = kind;
  selectedCharacterAdjust = LoadRow("Characters", code);
  return selectedCharacterAdjust.has_value();
}

// Works like SelectCharacter; a false result means the map is selected but has no modifiers.
bool DataManager::SelectMap(std::string_view code, bool hard) {
  selectedMap = std::string(code);
  mapIsHard = hard;
  selectedMapAdjust = LoadRow("Maps", code);
  return selectedMapAdjust.has_value();
}

// --- Damage records ---

DataManager::Deal* DataManager::Record(WeaponKind kind, int slot) {
  // Slot 0 is the normal form and slot 1 the ult; only the kind is checked, so callers must pass 0
  // or 1. The pointer refers into dealByWeapon and is not to be kept across InitializeDPS, which
  // refills it.
  const int k = static_cast<int>(kind);
  if (k < 0 || k >= static_cast<int>(dealByWeapon.size())) return nullptr;
  return &dealByWeapon[static_cast<size_t>(k)][static_cast<size_t>(slot)];
}

const DataManager::Deal* DataManager::Record(WeaponKind kind, int slot) const {
  // Casting const away only reuses the lookup above, which changes nothing; the result is const
  // again.
  return const_cast<DataManager*>(this)->Record(kind, slot);
}

// Starts every record afresh, so times, damage and names from an earlier run are gone. Each record
// is then stamped with its kind, which is its index in the table.
void DataManager::InitializeDPS() {
  dealByWeapon.assign(kRecordedKinds, {});
  for (int k = 0; k < kRecordedKinds; ++k) {
    for (Deal& d : dealByWeapon[static_cast<size_t>(k)]) d.kind = static_cast<WeaponKind>(k);
  }
}

void DataManager::AddWeapon(WeaponKind kind, bool isUlt) {
  // A bool picks the slot as 0 or 1. GoldenStar with isUlt true still goes to slot 0.
  Deal* d = Record(kind, IsTwoWeaponUlt(kind) ? 0 : isUlt);
  if (d == nullptr) return;
  d->addTime = EngineTime();
  d->held = true;
}

void DataManager::RemoveWeapon(WeaponKind kind, bool isUlt) {
  Deal* d = Record(kind, isUlt);
  // Banking a form that is not held would add the whole engine time since start.
  if (d == nullptr || !d->held) return;
  // Adds the stretch since AddWeapon to the time already banked: added at 12 s and removed at 40 s
  // gives 28 s. A form taken up again later continues from that total.
  d->totalTime += EngineTime() - d->addTime;
  d->addTime = 0.0f;
  d->held = false;
}

// Damage counts whether or not the weapon is held at that moment, so a hit landing after
// RemoveWeapon is still credited. A kind without a record is ignored.
void DataManager::AddDeal(WeaponKind kind, bool isUlt, float deal) {
  Deal* d = Record(kind, IsTwoWeaponUlt(kind) ? 0 : isUlt);
  if (d != nullptr) d->deal += deal;
}

std::string DataManager::GetWeaponName(WeaponKind kind, bool isUlt) const {
  const Deal* d = Record(kind, isUlt);
  return d != nullptr ? d->name : std::string();
}

float DataManager::GetDeal(WeaponKind kind, bool isUlt) const {
  const Deal* d = Record(kind, isUlt);
  return d != nullptr ? d->deal : 0.0f;
}

float DataManager::GetDealTime(WeaponKind kind, bool isUlt) const {
  const Deal* d = Record(kind, isUlt);
  if (d == nullptr) return 0.0f;
  if (!d->held) return d->totalTime;
  // Counted to the run's last frame, not to the moment the results screen asks.
  const float open = startingTime + timeElased - d->addTime;
  // A weapon added after the run's last counted moment would give a negative stretch, which counts
  // as none.
  return d->totalTime + (open > 0.0f ? open : 0.0f);
}

// --- Profile ---

int DataManager::GetGold() const {
  return ProfileInt(ProfileKeys::Gold, 0, std::numeric_limits<int32_t>::max());
}

// `g` may be negative to take gold away, and the result stops at 0: 30 gold and -50 leaves 0. The
// purchase methods refuse such a price instead.
void DataManager::AddGold(int g) { SetAndSave(ProfileKeys::Gold, std::max(0, Saturated(int64_t{GetGold()} + g))); }

// Builds the profile key of an upgrade: index 1 gives the prefix plus "Deal", while 0 and numbers
// past the table give the prefix plus the number itself. Levels are stored under these names, so
// renaming an entry loses sight of saved levels and reordering entries gives them to other
// indexes.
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

int DataManager::GetUpgrade(int index) const { return ProfileInt(GetUpgradeName(index), 0, kMaxUpgradeLevel); }

// Writes the value as given and returns it unchanged; the range is applied only when GetUpgrade
// reads it back.
int DataManager::SetUpgrade(int index, int value) {
  SetAndSave(GetUpgradeName(index), value);
  return value;
}

// At the top level the same level is written again and returned, so calling it there does no more
// than save.
int DataManager::AddUpgrade(int index) { return SetUpgrade(index, std::min(GetUpgrade(index) + 1, kMaxUpgradeLevel)); }

bool DataManager::PurchaseUpgrade(int index, int64_t price, int* level) {
  const int32_t gold = GetGold();
  const int32_t owned = GetUpgrade(index);
  // A price of 0 is allowed. Since 0 <= price <= gold holds past this point, the difference fits
  // 32 bits and cannot go below 0.
  if (price < 0 || price > gold || owned == std::numeric_limits<int32_t>::max()) return false;
  ProfileTransaction t;
  t.SetInt(ProfileKeys::Gold, static_cast<int32_t>(gold - price));
  t.SetInt(GetUpgradeName(index), owned + 1);
  // Gold and level are put in the same transaction so that the payment goes with the upgrade.
  // `level` is written only after the commit succeeds and keeps its old value on every false
  // return.
  if (!t.Commit()) return false;
  if (level != nullptr) *level = owned + 1;
  return true;
}

// Gives back gold and sets the level to 0 in one transaction, whatever the level was, so `refund`
// should cover all levels bought. Gold stops at the top of its range: 2147483000 plus 1000 is
// stored as 2147483647.
bool DataManager::RefundUpgrade(int index, int64_t refund) {
  if (refund < 0) return false;
  const int64_t gold = std::min<int64_t>(static_cast<int64_t>(GetGold()) + refund, std::numeric_limits<int32_t>::max());
  ProfileTransaction t;
  t.SetInt(ProfileKeys::Gold, static_cast<int32_t>(gold));
  t.SetInt(GetUpgradeName(index), 0);
  return t.Commit();
}

// Pays for an unlock and sets its flag in one transaction. Unlike Unlock, it reports no
// achievement and does not look at whether the flag is set already, so callers should ask IsUnlock
// first.
bool DataManager::PurchaseUnlock(std::string_view unlockKind, std::string_view unlockKey, int64_t price) {
  const int32_t gold = GetGold();
  if (price < 0 || price > gold) return false;
  ProfileTransaction t;
  t.SetInt(ProfileKeys::Gold, static_cast<int32_t>(gold - price));
  t.SetInt(FlagKey(unlockKind, unlockKey), 1);
  return t.Commit();
}

// Adds the run's healing, gold and kills to the lifetime totals and saves once. The run's own
// counters are not reset here, so a second call for the same run would add them again.
void DataManager::GameEnd() {
  const float healed = tw::PlayerPrefs::GetFloat(ProfileKeys::TotalHealed, 0.0f);
  const int32_t gold = tw::PlayerPrefs::GetInt(ProfileKeys::TotalGold, 0);
  const int32_t killed = tw::PlayerPrefs::GetInt(ProfileKeys::TotalKilled, 0);
  // Lifetime totals stop at the top of their range instead of wrapping or becoming infinite.
  const float healedTotal = healed + healedHP;
  // If the sum is infinite or NaN, the earlier total is kept when it is finite: 500 stored and an
  // infinite healedHP leaves 500. If the stored total is itself not finite, it restarts from 0.
  tw::PlayerPrefs::SetFloat(ProfileKeys::TotalHealed,
                            std::isfinite(healedTotal) ? std::clamp(healedTotal, 0.0f, kMaxTotalHealed)
                                                       : (std::isfinite(healed) ? healed : 0.0f));
  // The fraction of goldEarned is dropped for each run, so two runs of 12.9 add 24, not 25.
  tw::PlayerPrefs::SetInt(ProfileKeys::TotalGold, Saturated(int64_t{gold} + TruncateToInt(goldEarned)));
  tw::PlayerPrefs::SetInt(ProfileKeys::TotalKilled, Saturated(int64_t{killed} + enemyKilled));
  tw::PlayerPrefs::Save();
}

std::optional<std::string> DataManager::GetCharacterNameByCode(std::string_view code) const {
  const auto text = tw::Resources::LoadText("Characters");
  if (!text) {
    tw::LogError("Characters table not found");
    return std::nullopt;
  }
  for (const CSVRow& row : CSVReader::Read(*text, "Characters").dict) {
    // Compares the cell's text form, as codes made of digits are stored as numbers by the reader.
    // The first matching row decides, even if it has no name, in which case the result is empty.
    if (CSVObject::Text(row, "Code") == code) return CSVObject::Text(row, "Name");
  }
  return std::nullopt;
}

namespace {
/// The flag key of an unlock asked in play, made in room kept for it.
const std::string& FlagKeyInRoom(std::string_view kind, std::string_view key) {
  // One buffer is reused so that a key of up to 128 characters needs no new allocation during
  // play. The returned reference is overwritten by the next call: use it at once, and do not pass
  // in a view of the buffer itself.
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
    // An ult has its own flag under the weapon's name plus "Ult", so "Whip" is looked up as "Whip"
    // and "WhipUlt".
    ult.assign(weapon).append("Ult");
    tw::PlayerPrefs::GetInt(FlagKeyInRoom(WEAPON_UNLOCK, ult), 0);
  }
  tw::PlayerPrefs::GetInt(ProfileKeys::Gold, 0);
}

// Sets an unlock flag the first time it is earned; a flag that is already set ends the call, so
// the achievement is not reported again. Only relics report one from here. The flag is written
// last, and is written even when the relic has no identifier or no unlocker has been given.
void DataManager::Unlock(std::string_view unlockKind, std::string_view unlockKey) {
  if (tw::PlayerPrefs::GetInt(FlagKeyInRoom(unlockKind, unlockKey), 0) != 0) return;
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
  SetAndSave(FlagKeyInRoom(unlockKind, unlockKey), 1);
}

// Taken from the constant table, not from the loaded identifiers, so the list is complete even
// when the "Achievement" table is missing.
std::vector<std::string> DataManager::RelicUnlockKeys() {
  std::vector<std::string> out;
  for (const auto& [relic, constant] : kRelicAchievements) out.emplace_back(relic);
  return out;
}

// Lists base names only; the matching ult keys are formed by adding "Ult", as in
// PrepareUnlockChecks.
std::vector<std::string> DataManager::WeaponUnlockNames() {
  std::vector<std::string> out;
  for (const auto& [weapon, constant] : kWeaponAchievements) out.emplace_back(weapon);
  return out;
}

// Builds its own key string instead of using the shared buffer, so it leaves a key held by Unlock
// untouched. A flag that was not stored reads as 0, which means locked.
bool DataManager::IsUnlock(std::string_view unlockKind, std::string_view unlockKey) const {
  return tw::PlayerPrefs::GetInt(FlagKey(unlockKind, unlockKey), 0) == 1;
}
