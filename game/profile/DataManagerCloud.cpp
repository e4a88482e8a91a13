// The cloud saved game: collecting the profile into a blob, applying a blob, and the exchanges
// with the game-services platform around them.
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Localization.h"
#include "engine/core/DeploymentSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Dialogs.h"
#include "game/profile/CSVReader.h"
#include "game/profile/Cryptography.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"

namespace {

// Builds the cloud saved game from the profile, applies one back to it, and runs the platform
// calls around both. One key list decides what is written and what is accepted, so the two
// directions stay in step. Saving goes from the preference store through JSON and the cipher to
// the platform; loading runs the reverse and checks the whole blob before it sets a value. A
// single shared configuration gates both directions and must be set up first. The busy flag is
// raised when an operation starts and must be lowered on every way out, including inside the
// platform's callbacks.
struct CloudConfig {
  std::string password;
  std::string problem = "Cloud save is off: no deployment settings were read.";
  bool on = false;
};

// Function-local static, so the configuration is constructed on first use and works whatever order
// other static objects are set up in.
CloudConfig& Config() {
  static CloudConfig config;
  return config;
}

// What a key of the blob may hold.
enum class CloudValue {
  Flag,     // an unlock or achievement flag: exactly 1
  Count,    // gold and lifetime totals: any positive int
  Healed,   // the healing total, stored as a float
  Upgrade,  // an upgrade level: 1 up to the highest level
};

// The kind travels with the key because it picks both the number format used in the store and the
// range accepted on loading.
struct CloudKey {
  std::string key;
  CloudValue kind;
};

// The column's texts of every row of a table, in file order.
std::vector<std::string> Column(std::string_view table, std::string_view column) {
  std::vector<std::string> out;
  const auto text = tw::Resources::LoadText(table);
  if (!text) {
    // A missing table only shortens the key list. Loading uses the same list, so that table's keys
    // would then be skipped in a blob as well.
    tw::LogError("cloud save: the " + std::string(table) + " table was not found; its keys are not carried");
    return out;
  }
  for (const CSVRow& row : CSVReader::Read(*text).dict) {
    // Empty cells are dropped; otherwise the callers would build a key that is nothing but its
    // prefix.
    if (auto value = CSVObject::Text(row, column); value && !value->empty()) out.push_back(std::move(*value));
  }
  return out;
}

// Every key the cloud save carries, in the order it collects them. A key that two tables name
// alike is carried once, where it first comes.
std::vector<CloudKey> CloudKeys() {
  std::vector<CloudKey> keys;
  std::set<std::string, std::less<>> seen;
  auto add = [&](std::string key, CloudValue kind) {
    // The set takes a copy of the key first, so moving the string into the list afterwards is
    // fine. When a key repeats, the kind of its first appearance is the one that counts.
    if (seen.insert(key).second) keys.push_back({std::move(key), kind});
  };
  for (const std::string& id : Column("Achievement", "Android Key"))
    add(std::string(ProfileKeys::AchievementPrefix) + id, CloudValue::Flag);
  for (const std::string& code : Column("Maps", "Code")) add(std::string(DataManager::MAP_UNLOCK) + code, CloudValue::Flag);
  for (const std::string& code : Column("Characters", "Code"))
    add(std::string(DataManager::CHAR_UNLOCK) + code, CloudValue::Flag);
  add(std::string(ProfileKeys::TotalGold), CloudValue::Count);
  add(std::string(ProfileKeys::TotalKilled), CloudValue::Count);
  add(std::string(ProfileKeys::Gold), CloudValue::Count);
  add(std::string(ProfileKeys::TotalHealed), CloudValue::Healed);
  // Runs over the values of UpgradeName, 1 to 16; an upgrade added to the enum must extend this
  // bound or the cloud save will not carry it.
  for (int i = 1; i <= 16; ++i) add(DataManager::GetUpgradeName(i), CloudValue::Upgrade);
  for (const std::string& relic : DataManager::RelicUnlockKeys())
    add(std::string(DataManager::RELIC_UNLOCK) + relic, CloudValue::Flag);
  const std::vector<std::string> weapons = DataManager::WeaponUnlockNames();
  for (const std::string& weapon : weapons) add(std::string(DataManager::WEAPON_UNLOCK) + weapon, CloudValue::Flag);
  for (const std::string& weapon : weapons)
    add(std::string(DataManager::WEAPON_UNLOCK) + weapon + "Ult", CloudValue::Flag);
  return keys;
}

// Drops the fraction (1234.9 gives 1234) and saturates outside the limits, since converting an
// out-of-range float to an integer is undefined. 2147483520 is the largest float below 2^31; from
// there up the result is 2147483647.
int32_t TruncateHealed(float healed) {
  // Written as a negated range test so that NaN, which fails both comparisons, also lands in this
  // branch and becomes 0.
  if (!(healed > -2147483520.0f && healed < 2147483520.0f)) {
    if (healed != healed) return 0;
    return healed < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(healed);
}

// A key from outside, shortened for a log line (the blob is checked to be printable ASCII).
std::string Shown(const std::string& key) { return key.size() > 60 ? key.substr(0, 60) + "..." : key; }

// The tick count is 64 bits wide, so it is stored as decimal text and not as one of the 32-bit
// integers used for the other values.
void RecordExchange(int64_t modifiedTicks) {
  tw::PlayerPrefs::SetString(ProfileKeys::prevSavedGame, std::to_string(modifiedTicks));
  tw::PlayerPrefs::Save();
}

}  // namespace

// --- Settings ---

std::string DataManager::ConfigureCloudSave(const std::optional<std::string>& password,
                                            const std::optional<std::string>& salt,
                                            const std::optional<std::string>& vector) {
  CloudConfig& c = Config();
  // Old settings are wiped before any check, so a failed reconfiguration leaves the cloud save off
  // and not running on the previous values.
  c = {};
  Cryptography::ClearCipherSettings();
  std::string wrong;
  if (!password) {
    wrong = "cloudSave.password is missing";
  } else if (!Cryptography::IsPlainAscii(*password, Cryptography::kPasswordLength)) {
    wrong = "cloudSave.password must be 10 ASCII characters";
  } else if (!salt) {
    wrong = "cloudSave.salt is missing";
  } else if (!vector) {
    // The checks form one chain, so only the first problem is reported. The cipher settings come
    // last because setting them has an effect, and by then the password is known to be good.
    wrong = "cloudSave.vector is missing";
  } else if (std::string problem = Cryptography::SetCipherSettings(*salt, *vector); !problem.empty()) {
    wrong = "cloudSave." + problem.substr(4);  // "the salt must ..." -> "cloudSave.salt must ..."
  }
  if (!wrong.empty()) {
    c.problem = "Cloud save is off: " + wrong + " in the deployment settings.";
    tw::LogError(c.problem);
    return c.problem;
  }
  c.password = *password;
  c.on = true;
  return {};
}

std::string DataManager::ConfigureCloudSaveFromDeployment() {
  // Separates an unreadable settings file from a readable one that lacks a value, which would
  // otherwise be reported as a missing password.
  if (tw::DeploymentSettings::Source().empty()) {
    Cryptography::ClearCipherSettings();
    Config() = {};
    Config().problem = "Cloud save is off: the deployment settings file could not be read.";
    tw::LogError(Config().problem);
    return Config().problem;
  }
  return ConfigureCloudSave(tw::DeploymentSettings::Get("cloudSave.password"), tw::DeploymentSettings::Get("cloudSave.salt"),
                            tw::DeploymentSettings::Get("cloudSave.vector"));
}

bool DataManager::CloudSaveAvailable() { return Config().on; }

const std::string& DataManager::CloudSaveProblem() {
  // Static because the function returns a reference. The problem text cannot serve here, as it
  // keeps its default wording even when the cloud save is on.
  static const std::string none;
  return Config().on ? none : Config().problem;
}

// --- The blob ---

std::string DataManager::ProfileToSavedJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const CloudKey& k : CloudKeys()) {
    if (k.kind == CloudValue::Healed) {
      j[k.key] = TruncateHealed(tw::PlayerPrefs::GetFloat(k.key, 0.0f));
    } else if (const int32_t v = tw::PlayerPrefs::GetInt(k.key, 0); v != 0) {
      j[k.key] = v;
    }
  }
  // Non-ASCII in a key (a table written with accents) is escaped, so the text stays ASCII.
  return j.dump(-1, ' ', true);
}

std::vector<uint8_t> DataManager::ProfileToSavedData() const {
  if (!CloudSaveAvailable()) return {};
  const std::string b = Cryptography::Encrypt(ProfileToSavedJson(), Config().password);
  // Copies the cipher's text byte for byte into the form the platform call takes.
  return {b.begin(), b.end()};
}

bool DataManager::SavedDataToProfile(const std::vector<uint8_t>& data) {
  if (!CloudSaveAvailable()) {
    tw::LogError("cloud save: cannot read a saved game while the cloud save is off");
    return false;
  }
  const std::string text = Cryptography::Decrypt(std::string(data.begin(), data.end()), Config().password);
  if (text.empty()) {
    tw::LogError("cloud save: the saved game cannot be deciphered; the profile is left as it was");
    return false;
  }
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second. Line breaks are refused too, which suits the compact JSON the
    // save writes.
    if (c < 0x20 || c > 0x7e) {
      tw::LogError("cloud save: the saved game is not text; the profile is left as it was");
      return false;
    }
  }
  // With exceptions turned off, malformed text gives a discarded value, which the next line tests
  // for.
  const nlohmann::json blob = nlohmann::json::parse(text, nullptr, false);
  bool integers = !blob.is_discarded() && blob.is_object();
  if (integers) {
    // Accepts signed and unsigned integers, but one member such as 1.0, true or a string refuses
    // the whole blob. An empty object passes.
    for (const auto& [key, value] : blob.items()) integers = integers && value.is_number_integer();
  }
  if (!integers) {
    tw::LogError("cloud save: the saved game is not a JSON object of integers; the profile is left as it was");
    return false;
  }

  // Rebuilt from the current tables on every load, so a key is judged by what the game would save
  // now.
  std::map<std::string, CloudValue, std::less<>> allowed;
  for (CloudKey& k : CloudKeys()) allowed.emplace(std::move(k.key), k.kind);
  std::vector<std::pair<std::string, std::pair<CloudValue, int32_t>>> accepted;
  for (const auto& [key, value] : blob.items()) {
    // The save never writes a value of 0 or below; such members change nothing.
    if (value.is_number_unsigned() ? value.get<uint64_t>() == 0 : value.get<int64_t>() <= 0) continue;
    const auto it = allowed.find(key);
    if (it == allowed.end()) {
      tw::LogError("cloud save: skipped " + Shown(key) + ", a key the game does not save");
      continue;
    }
    // The parser holds non-negative numbers as unsigned. Comparing them as such matters: 2^63 read
    // as a signed 64-bit value would turn negative and slip under the limit.
    const bool fits = value.is_number_unsigned() ? value.get<uint64_t>() <= uint64_t{INT32_MAX}
                                                 : value.get<int64_t>() <= int64_t{INT32_MAX};
    if (!fits) {
      tw::LogError("cloud save: skipped " + Shown(key) + ", a value too large");
      continue;
    }
    const auto v = static_cast<int32_t>(value.get<int64_t>());
    if (it->second == CloudValue::Flag && v != 1) {
      tw::LogError("cloud save: skipped " + Shown(key) + ", an unlock flag that is not 1");
      continue;
    }
    if (it->second == CloudValue::Upgrade && v > kUpgradeMaxLevel) {
      tw::LogError("cloud save: skipped " + Shown(key) + ", an upgrade level above " + std::to_string(kUpgradeMaxLevel));
      continue;
    }
    // Only collected here, so the store is not touched while members are still being judged.
    accepted.push_back({key, {it->second, v}});
  }
  // Everything was checked; now it all goes in with one save (one transaction of the store).
  for (const auto& [key, kv] : accepted) {
    if (kv.first == CloudValue::Healed) {
      // The total is kept as a float, so it must go back as one. Above 2^24 a float cannot hold
      // every integer: 16777217 comes back as 16777216.
      tw::PlayerPrefs::SetFloat(key, static_cast<float>(kv.second));
    } else {
      tw::PlayerPrefs::SetInt(key, kv.second);
    }
  }
  // Returning false keeps the caller from recording the exchange or announcing a success.
  if (!tw::PlayerPrefs::Save()) {
    tw::LogError("cloud save: the loaded values could not be saved to the profile yet");
    return false;
  }
  return true;
}

// --- Exchanges with the platform ---

namespace {
// A press of save or load goes ahead only with the cloud save on and nothing under way.
bool PressAllowed(bool busy) {
  // Tested first, so a repeated press during an operation leaves only a debug line and no error.
  if (busy) {
    tw::LogDebug("cloud save: a save or load is under way; this press is ignored");
    return false;
  }
  if (!DataManager::CloudSaveAvailable()) {
    tw::LogError(DataManager::CloudSaveProblem());
    return false;
  }
  return true;
}
}  // namespace

void DataManager::SaveSavedGame() {
  if (!PressAllowed(cloudBusy_)) return;
  tw::GameServices& services = tw::GameServices::Get();
  // Leaves before the busy flag is raised, so a later press can still go ahead.
  if (!services.IsInitialized()) return;
  cloudBusy_ = true;
  // The callbacks may run after this object is gone, so they hold a Ref and test it instead of
  // capturing this.
  tw::Ref<DataManager> self(this);
  services.OpenSavedGame(std::string(kSavedGameName), [self](tw::SavedGameHandle handle, std::string error) {
    DataManager* dm = self.Get();
    if (dm == nullptr) return;
    if (!error.empty()) {
      dm->cloudBusy_ = false;
      tw::ShowAlert(tw::Localization::Get("UI_WriteError"), tw::Localization::Format("UI_CloudWriteFailed", {error}));
      return;
    }
    dm->savedGame = handle;
    if (!handle.isOpen) {
      dm->cloudBusy_ = false;
      tw::ShowAlert(tw::Localization::Get("UI_WriteError"), tw::Localization::Format("UI_CloudWriteFailed", {error}));
      return;
    }
    // The profile is collected now, after the opening succeeded, so changes made since the press
    // are included. The busy flag stays up until the inner callback runs.
    tw::GameServices::Get().WriteSavedGame(handle, dm->ProfileToSavedData(), [self](tw::SavedGameHandle updated, std::string writeError) {
      DataManager* dm = self.Get();
      if (dm == nullptr) return;
      dm->cloudBusy_ = false;
      if (!writeError.empty()) {
        tw::ShowAlert(tw::Localization::Get("UI_WriteError"), tw::Localization::Format("UI_CloudWritingFailed", {writeError}));
        return;
      }
      // The handle returned by the write replaces the opened one, and its modification time is
      // what gets recorded.
      dm->savedGame = updated;
      RecordExchange(updated.modifiedTicks);
      tw::ShowAlert(tw::Localization::Get("UI_Success"), tw::Localization::Get("UI_CloudWritten"));
    });
  });
}

void DataManager::CheckSavedGame() {
  if (!PressAllowed(cloudBusy_)) return;
  cloudBusy_ = true;
  StartCoroutine(CheckSavedGameRoutine());
}

tw::Routine DataManager::CheckSavedGameRoutine() {
  // Tests before each one-second wait, so services that are already up cost no delay and the wait
  // ends early once they are ready.
  for (int tries = 0; tries < 11 && !tw::GameServices::Get().IsInitialized(); ++tries) co_await tw::WaitForSeconds{1.0f};
  // The loop can end by success or by running out of tries; this tells them apart. Giving up shows
  // no message.
  if (!tw::GameServices::Get().IsInitialized()) {
    cloudBusy_ = false;
    co_return;
  }
  tw::Ref<DataManager> self(this);
  tw::GameServices::Get().OpenSavedGame(std::string(kSavedGameName), [self](tw::SavedGameHandle handle, std::string error) {
    DataManager* dm = self.Get();
    if (dm == nullptr) return;
    if (!error.empty()) {
      dm->cloudBusy_ = false;  // an opening error is dropped without a message
      return;
    }
    dm->savedGame = handle;
    // The busy flag is still up here; the read takes it over and lowers it.
    dm->ReadOpenSavedGame();
  });
}

// Opens nothing itself: it reads through the handle left by an earlier save or check, and ends
// without a message when that is not open.
void DataManager::LoadSavedGame() {
  if (!PressAllowed(cloudBusy_)) return;
  cloudBusy_ = true;
  ReadOpenSavedGame();
}

void DataManager::ReadOpenSavedGame() {
  if (!savedGame.isOpen) {
    cloudBusy_ = false;
    return;
  }
  tw::Ref<DataManager> self(this);
  tw::GameServices::Get().ReadSavedGame(savedGame, [self](tw::SavedGameHandle handle, std::vector<uint8_t> data, std::string error) {
    DataManager* dm = self.Get();
    if (dm == nullptr) return;
    // Lowered before the outcome is examined, so none of the exits below can leave the flag stuck.
    dm->cloudBusy_ = false;
    if (!error.empty()) {
      tw::ShowAlert(tw::Localization::Get("UI_LoadError"), tw::Localization::Format("UI_CloudReadFailed", {error}));
      return;
    }
    // An empty saved game has nothing to apply, so it ends quietly, neither recorded nor reported.
    if (data.empty()) return;
    if (!dm->SavedDataToProfile(data)) return;
    RecordExchange(handle.modifiedTicks);
    tw::ShowAlert(tw::Localization::Get("UI_Success"), tw::Localization::Get("UI_CloudRead"));
  });
}
