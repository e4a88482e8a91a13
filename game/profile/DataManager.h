#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/schedule/Routine.h"
#include "engine/services/GameServices.h"
#include "game/profile/CSVObject.h"
#include "game/profile/GameKinds.h"

class GameManager;

/// The one object that outlives every scene change. It carries the front end's selection into the
/// run, links in-run objects to the running GameManager, keeps the run summary and the per-weapon
/// damage records for the results screen, and owns the profile operations.
///
/// The profile is never cached here: every profile read asks the preference store
/// (tw::PlayerPrefs), and every profile write is saved before the call returns, so a value written
/// by another scene or straight into the store is seen at once. The store must be open before the
/// instance is first used.
class DataManager : public tw::Component {
 public:
  /// The lifetime healing total stops here rather than becoming infinite.
  static constexpr float kMaxTotalHealed = 1e30f;
  /// The permanent upgrades of the shop; 0 is not an upgrade.
  enum class UpgradeName {
    Deal = 1,
    Armor = 2,
    MaxHP = 3,
    Regeneration = 4,
    CoolDown = 5,
    ProjectileArea = 6,
    ProjectileSpeed = 7,
    ProjectileDuration = 8,
    ProjectileAmount = 9,
    Speed = 10,
    ItemArea = 11,
    EXP = 12,
    Money = 13,
    Reroll = 14,
    Skip = 15,
    Luck = 16,
  };
  /// Entries of a table by UpgradeName value, the 0 that is no upgrade included.
  static constexpr size_t kUpgradeSlots = static_cast<size_t>(UpgradeName::Luck) + 1;

  /// Prefixes of the unlock flags; the flag's key is the prefix followed directly by the thing's
  /// key: a map or character code, a relic's name term, a weapon name (+ "Ult" for its evolved
  /// form). 1 means unlocked.
  static constexpr std::string_view MAP_UNLOCK = "MAP_UNLOCK";
  static constexpr std::string_view CHAR_UNLOCK = "CHAR_UNLOCK";
  static constexpr std::string_view RELIC_UNLOCK = "RELIC_UNLOCK";
  static constexpr std::string_view WEAPON_UNLOCK = "WEAPON_UNLOCK";

  /// The cipher of the cloud saved game (game/profile/Cryptography.h).
  class Cryptography;

  /// The cloud saved game's name on the game-services platform.
  static constexpr std::string_view kSavedGameName = "Tarnwick1";

  /// Damage record of one weapon form in the current (or last) run.
  struct Deal {
    WeaponKind kind = WeaponKind::Nothing;
    /// Display name; nothing fills it, GetWeaponName hands it back unchanged.
    std::string name;
    /// Engine time at which the form was taken; 0 while it is not held.
    float addTime = 0.0f;
    /// Seconds the form was held before its current holding.
    float totalTime = 0.0f;
    /// Damage dealt by the form.
    float deal = 0.0f;
    /// The form is held now. Kept apart from addTime so a form taken at engine time 0 still
    /// counts as held.
    bool held = false;
  };

  /// The single instance. Made on first use: an object named "DataManager" that survives scene
  /// changes, whose creation applies the default unlocks and builds the achievement tables.
  static DataManager& Instance();
  /// The instance if one exists, without making one.
  static DataManager* Existing();

  /// Reports an achievement by its game-services identifier: unlocks it, pays its gold and tells
  /// the game services. Set by the achievement subsystem; without it relic achievements are not
  /// reported (the relic's flag is still set).
  using AchievementUnlocker = std::function<void(const std::string& identifier)>;
  static void SetAchievementUnlocker(AchievementUnlocker unlocker);

  // --- Selection, written by the front end and carried into the run (DataManager.cpp) ---
  /// Code of the chosen character (the "Code" column of "Characters").
  std::string selectedCharacter;
  PlayerKind selectedCharacterKind = PlayerKind::Dancer;
  /// The template of a hero that a player's mod added (its kind is the one it plays as); empty
  /// for our own heroes, made from their kind's template.
  std::string selectedCharacterTemplate;
  /// Code of the chosen map (the "Code" column of "Maps").
  std::string selectedMap;
  bool mapIsHard = false;
  /// The UTC day ("2027-01-04") of the daily run chosen, empty for any other run. A daily run
  /// is seeded from its day and played without the shop's upgrades (DailyRun).
  std::string dailyDate;
  /// The daily run chosen is the day's first attempt, the one that counts.
  bool dailyCounts = false;
  /// The chosen character's and map's table rows; empty until chosen.
  std::optional<CSVRow> selectedCharacterAdjust;
  std::optional<CSVRow> selectedMapAdjust;

  // --- Run summary, written during the run and read by the results screen ---
  bool playerDead = false;
  /// Debug mode of the run; kept from run to run.
  bool debugOn = false;
  /// The run driver of the running (or last) run; empty once that run's scene is gone.
  tw::Ref<GameManager> gameManager;
  /// Engine time (scaled seconds) at the start of the run.
  float startingTime = 0.0f;
  /// Seconds of game time since the start of the run.
  float timeElased = 0.0f;
  /// Gold gained in the run, after the run's gold factor.
  float goldEarned = 0.0f;
  /// Enemies returned to the pool during the run.
  int enemyKilled = 0;
  int levelReached = 1;
  /// Health points actually restored during the run.
  float healedHP = 0.0f;
  /// Damage records: one list per weapon kind 0 to 17, record 0 for the normal form and 1 for the
  /// Ult form (two-weapon Ult kinds keep everything in record 0). Empty before the first run.
  std::vector<std::array<Deal, 2>> dealByWeapon;
  /// How far the finished run is booked, so that it is booked once however many results screens
  /// open for it: the clear bonus is in goldEarned; the lifetime totals and the end-of-run
  /// achievements are in the profile; the gold is paid. A new run (InitializeDPS) clears them.
  bool clearBonusAdded = false;
  bool runBooked = false;
  bool runPaid = false;

  /// Achievement identifier of taking each weapon (by weapon name) to its highest level.
  std::map<std::string, std::string, std::less<>> weaponAchievementCodes;
  /// Achievement identifier of evolving each weapon kind.
  std::map<WeaponKind, std::string> evolutionAchievementCodes;

  /// Sets the selected character and its table row (read afresh from "Characters"). False, with an
  /// error logged and no row kept, when the table has no such code.
  bool SelectCharacter(std::string_view code, PlayerKind kind);
  /// Sets the selected map, hard mode and the map's row (read afresh from "Maps"). False, with an
  /// error logged and no row kept, when the table has no such code.
  bool SelectMap(std::string_view code, bool hard);

  // --- Damage records (DataManagerDeals.cpp); kinds outside 0 to 17 are ignored (reads give 0
  // or "") ---
  /// Fresh records for a new run: 18 kinds × 2 forms, all zero; the new run is not booked yet.
  void InitializeDPS();
  /// The player took this form now (two-weapon Ult kinds book to record 0).
  void AddWeapon(WeaponKind kind, bool isUlt);
  /// The player gave this form up now; its holding time is banked. A form not held is left alone.
  void RemoveWeapon(WeaponKind kind, bool isUlt);
  /// A hit of this form dealt `deal` (two-weapon Ult kinds book to record 0).
  void AddDeal(WeaponKind kind, bool isUlt, float deal);
  std::string GetWeaponName(WeaponKind kind, bool isUlt) const;
  float GetDeal(WeaponKind kind, bool isUlt) const;
  /// Seconds the form was held in the run; a form still held counts to the run's last frame
  /// (startingTime + timeElased), however late this is asked. Asking does not change the record.
  float GetDealTime(WeaponKind kind, bool isUlt) const;

  // --- Profile (DataManagerProfile.cpp) ---
  // A level is held to the upgrade's maximum in the shop's catalogue (UpgradeLimits), a stored
  // level outside it is reported once. Every change worked out from a stored value is read and
  // written in one update of the store (tw::PlayerPrefs::Update), so another process on the same
  // profile never loses it; one made inside a larger update (a run's booking) goes with it.
  int GetGold() const;
  /// Adds (or, negative, spends) gold and saves. Callers check the balance before spending. False
  /// when the profile could not be changed (nothing was).
  bool AddGold(int g);
  /// "Upgrade_" + the upgrade's name; a number stands in for a value that names no upgrade.
  static std::string GetUpgradeName(int index);
  int GetUpgrade(UpgradeName kind) const;
  int GetUpgrade(int index) const;
  /// Stores the level, saves, returns it.
  int SetUpgrade(int index, int value);
  /// Raises the level by one (never past the upgrade's maximum), saves, returns the new level.
  int AddUpgrade(int index);

  // --- Purchases: the gold and what it buys are saved together in one transaction, or neither ---
  /// Spends `price` gold on one more level of an upgrade. False, with nothing changed, when the
  /// price is negative or above the balance, the upgrade is at its maximum, or the save fails.
  /// `level` receives the stored level.
  bool PurchaseUpgrade(int index, int64_t price, int* level = nullptr);
  /// Pays `refund` gold back and stores level 0 for the upgrade. False, with nothing changed, when
  /// the refund is negative or the save fails. A balance that would pass the largest storable
  /// amount stops there.
  bool RefundUpgrade(int index, int64_t refund);
  /// Spends `price` gold and sets the unlock flag unlockKind + unlockKey to 1 (a character or a
  /// map). False, with nothing changed, when the price is negative or above the balance, or the
  /// save fails.
  bool PurchaseUnlock(std::string_view unlockKind, std::string_view unlockKey, int64_t price);
  /// Folds the finished run (goldEarned, enemyKilled, healedHP) into the lifetime totals and
  /// saves. Called once per run by the results screen, after the clear bonus. False when the
  /// profile could not be changed (nothing was).
  bool GameEnd();
  /// The "Name" of the first "Characters" row whose code is `code` (the character's name term),
  /// or nothing when no row has it.
  std::optional<std::string> GetCharacterNameByCode(std::string_view code) const;
  /// Sets the flag unlockKind + unlockKey once. The first unlock of a relic also reports the
  /// relic's achievement; an unlock already set does nothing at all.
  void Unlock(std::string_view unlockKind, std::string_view unlockKey);
  /// True when the flag unlockKind + unlockKey holds 1: the one rule every reader of an unlock
  /// flag goes by. A value other than 0 or 1 was written by something else; it is reported once
  /// and held to that range (above 1 reads as set, below 0 as not set).
  /// A hero or map that a player's mod added (not in the game's own table) is always unlocked and
  /// never gets a flag.
  static bool IsUnlock(std::string_view unlockKind, std::string_view unlockKey);
  /// While players' mods are loaded the session unlocks no achievements, and no relic or weapon
  /// flag (whose first unlock reports an achievement): set by the mod loader at start-up.
  static void SetModdedSession(bool modded);
  static bool IsModdedSession();
  /// True for a character or map code that only a player's mod has (Resources::LoadOwnText).
  static bool IsPlayersContent(std::string_view unlockKind, std::string_view unlockKey);
  /// The relic name terms and weapon names whose unlock flags the cloud save carries, in the
  /// order of the relic and weapon achievement tables.
  static std::vector<std::string> RelicUnlockKeys();
  static std::vector<std::string> WeaponUnlockNames();
  /// Looks every relic and weapon unlock flag up once (the run does it while it loads), so that
  /// an unlock in play finds its flag remembered and its key's room taken.
  void PrepareUnlockChecks() const;

  // --- Cloud save (DataManagerCloud.cpp) ---
  /// Takes the cloud cipher's password, salt and vector (10, 16 and 16 ASCII characters). Any
  /// value missing or of the wrong form turns the cloud save off: the returned text (also
  /// CloudSaveProblem() and the error log) says why; empty when the cloud save is on. The values
  /// themselves never reach a log.
  static std::string ConfigureCloudSave(const std::optional<std::string>& password,
                                        const std::optional<std::string>& salt,
                                        const std::optional<std::string>& vector);
  /// ConfigureCloudSave with the "cloudSave" values of the loaded deployment settings.
  static std::string ConfigureCloudSaveFromDeployment();
  static bool CloudSaveAvailable();
  /// Why the cloud save is off, for the log and the settings popup; empty when it is on.
  static const std::string& CloudSaveProblem();

  /// The last saved-game handle the platform opened for us.
  tw::SavedGameHandle savedGame;
  /// Writes the profile to the cloud saved game, with an alert for the outcome. Does nothing
  /// when the game services are not ready, and is ignored while a save or load is under way.
  void SaveSavedGame();
  /// Waits up to 11 s for the game services, opens the saved game and loads it. Ignored while
  /// a save or load is under way.
  void CheckSavedGame();
  /// Reads the open saved game and applies it; only a blob that was applied is reported as a
  /// success and recorded in "prevSavedGame"; every other outcome shows its reason in an alert.
  /// Ignored while a save or load is under way.
  void LoadSavedGame();
  /// True from a save or load press until its outcome is known.
  bool CloudBusy() const { return cloudBusy_; }
  /// The profile's cloud blob: Base64 of the enciphered ProfileToSavedJson(). Empty when the
  /// cloud save is off.
  std::vector<uint8_t> ProfileToSavedData() const;
  /// The blob's plain text: a JSON object, without white space, of the profile keys the cloud
  /// save carries and their integer values, in the order they are collected.
  std::string ProfileToSavedJson() const;
  /// Applies a blob to the profile. Everything is checked before anything is written: a blob
  /// that cannot be deciphered or is not a JSON object of integers changes nothing (false). Of
  /// a good blob, only keys the save collects with values it could have written are taken (other
  /// members are skipped, with a log line), and they are written and saved together.
  bool SavedDataToProfile(const std::vector<uint8_t>& data);
  /// How applying a blob ended: applied, or why nothing of it was.
  enum class CloudLoad {
    Applied,
    /// The cloud save is off (no cipher settings).
    Off,
    /// The saved game holds no data.
    Empty,
    /// It cannot be deciphered (written under other cipher settings, or not ours).
    Unreadable,
    /// It is deciphered but is not a JSON object of integers.
    Damaged,
    /// Its values could not be saved to the profile (the file out of reach or failing).
    NotSaved,
  };
  /// SavedDataToProfile, telling how it ended; every outcome but Applied is logged.
  CloudLoad ApplySavedData(const std::vector<uint8_t>& data);

 protected:
  void Awake() override;

 private:
  /// Registers this component as the instance, keeps it across scenes and initialises it.
  void BecomeInstance();
  /// Default unlocks (saved), then the achievement tables.
  void Initialize();
  Deal* Record(WeaponKind kind, int slot);
  tw::Routine CheckSavedGameRoutine();
  /// Reads `savedGame` and applies it; ends the cloud operation under way.
  void ReadOpenSavedGame();
  const Deal* Record(WeaponKind kind, int slot) const;

  /// Achievement identifier of first collecting each relic (by relic name term).
  std::map<std::string, std::string, std::less<>> relicAchievementCodes;
  bool cloudBusy_ = false;
};
