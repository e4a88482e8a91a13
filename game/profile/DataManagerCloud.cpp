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
#include "game/profile/ProfileValues.h"
#include "game/profile/UpgradeLimits.h"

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
  Upgrade,  // an upgrade level: 1 up to the upgrade's highest level
};

struct CloudKey {
  std::string key;
  CloudValue kind;
  /// The upgrade's index, for an upgrade level.
  int upgrade = 0;
};

// How many skipped members a load names in the log before it gives only their count.
constexpr size_t kSkippedNamed = 5;

// The column's texts of every row of a table, in file order.
std::vector<std::string> Column(std::string_view table, std::string_view column) {
  std::vector<std::string> out;
  // The game's own tables: players' content never changes what the cloud save carries.
  const auto text = tw::Resources::LoadOwnText(table);
  if (!text) {
    tw::LogError("cloud save: the " + std::string(table) + " table was not found; its keys are not carried");
    return out;
  }
  for (const CSVRow& row : CSVReader::Read(*text).dict) {
    if (auto value = CSVObject::Text(row, column); value && !value->empty()) out.push_back(std::move(*value));
  }
  return out;
}

// Every key the cloud save carries, in the order it collects them. A key that two tables name
// alike is carried once, where it first comes.
std::vector<CloudKey> CloudKeys() {
  std::vector<CloudKey> keys;
  std::set<std::string, std::less<>> seen;
  auto add = [&](std::string key, CloudValue kind, int upgrade = 0) {
    if (seen.insert(key).second) keys.push_back({std::move(key), kind, upgrade});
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
  for (int i = 1; i <= 16; ++i) add(DataManager::GetUpgradeName(i), CloudValue::Upgrade, i);
  for (const std::string& relic : DataManager::RelicUnlockKeys())
    add(std::string(DataManager::RELIC_UNLOCK) + relic, CloudValue::Flag);
  const std::vector<std::string> weapons = DataManager::WeaponUnlockNames();
  for (const std::string& weapon : weapons) add(std::string(DataManager::WEAPON_UNLOCK) + weapon, CloudValue::Flag);
  for (const std::string& weapon : weapons)
    add(std::string(DataManager::WEAPON_UNLOCK) + weapon + "Ult", CloudValue::Flag);
  return keys;
}

// A key from outside, shortened for a log line (the blob is checked to be printable ASCII).
std::string Shown(const std::string& key) { return key.size() > 60 ? key.substr(0, 60) + "..." : key; }

// The tick count is 64 bits wide, so it is stored as decimal text and not as one of the 32-bit
// integers used for the other values.
void RecordExchange(int64_t modifiedTicks) {
  tw::PlayerPrefs::SetString(ProfileKeys::prevSavedGame, std::to_string(modifiedTicks));
  tw::PlayerPrefs::Save();
}

// Members of a blob skipped for one reason, told in one log line: the first few by name, then
// how many more.
class Skipped {
 public:
  explicit Skipped(std::string what) : what_(std::move(what)) {}
  void Add(const std::string& key) {
    if (++count_ <= kSkippedNamed) names_.append(names_.empty() ? "" : ", ").append(Shown(key));
  }
  void Report() const {
    if (count_ == 0) return;
    std::string line = "cloud save: " + what_ + " (" + std::to_string(count_) + "): " + names_;
    if (count_ > kSkippedNamed) line += " and " + std::to_string(count_ - kSkippedNamed) + " more";
    tw::LogError(line);
  }

 private:
  std::string what_;
  std::string names_;
  size_t count_ = 0;
};

// The alert of a load that changed nothing, with its reason in the player's language.
void ShowLoadProblem(std::string_view reasonTerm) {
  tw::ShowAlert(tw::Localization::Get("UI_LoadError"), tw::Localization::Get(reasonTerm));
}

// The alert of a failed exchange with the platform. The platform's own text is not in the
// player's language: it goes to the log, the alert says what happened.
void ShowServiceProblem(std::string_view what, std::string_view titleTerm, std::string_view messageTerm,
                        const std::string& platformText) {
  tw::LogError("cloud save: " + std::string(what) + " failed: the game services said \"" + platformText + "\"");
  tw::ShowAlert(tw::Localization::Get(titleTerm),
                tw::Localization::Format(messageTerm, {tw::Localization::Get("UI_CloudServiceProblem")}));
}

// The term that tells the player why a blob was not applied.
std::string_view LoadProblemTerm(DataManager::CloudLoad outcome) {
  switch (outcome) {
    case DataManager::CloudLoad::Empty:
      return "UI_CloudLoadEmpty";
    case DataManager::CloudLoad::Unreadable:
      return "UI_CloudLoadUnreadable";
    case DataManager::CloudLoad::Damaged:
      return "UI_CloudLoadDamaged";
    case DataManager::CloudLoad::NotSaved:
      return "UI_CloudLoadNotSaved";
    case DataManager::CloudLoad::Off:
    case DataManager::CloudLoad::Applied:
      break;
  }
  return "UI_CloudOff";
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
      j[k.key] = profile_values::TruncateToInt(tw::PlayerPrefs::GetFloat(k.key, 0.0f));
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

bool DataManager::SavedDataToProfile(const std::vector<uint8_t>& data) { return ApplySavedData(data) == CloudLoad::Applied; }

DataManager::CloudLoad DataManager::ApplySavedData(const std::vector<uint8_t>& data) {
  if (!CloudSaveAvailable()) {
    tw::LogError("cloud save: cannot read a saved game while the cloud save is off");
    return CloudLoad::Off;
  }
  if (data.empty()) {
    tw::LogError("cloud save: the saved game holds no data; the profile is left as it was");
    return CloudLoad::Empty;
  }
  const std::string text = Cryptography::Decrypt(std::string(data.begin(), data.end()), Config().password);
  if (text.empty()) {
    tw::LogError("cloud save: the saved game cannot be deciphered; the profile is left as it was");
    return CloudLoad::Unreadable;
  }
  for (char c : text) {
    if (c < 0x20 || c > 0x7e) {
      tw::LogError("cloud save: the saved game is not text; the profile is left as it was");
      return CloudLoad::Damaged;
    }
  }
  const nlohmann::json blob = nlohmann::json::parse(text, nullptr, false);
  bool integers = !blob.is_discarded() && blob.is_object();
  if (integers) {
    for (const auto& [key, value] : blob.items()) integers = integers && value.is_number_integer();
  }
  if (!integers) {
    tw::LogError("cloud save: the saved game is not a JSON object of integers; the profile is left as it was");
    return CloudLoad::Damaged;
  }

  std::map<std::string, const CloudKey*, std::less<>> allowed;
  const std::vector<CloudKey> keys = CloudKeys();
  for (const CloudKey& k : keys) allowed.emplace(k.key, &k);
  std::vector<std::pair<const CloudKey*, int32_t>> accepted;
  Skipped unknown("skipped keys the game does not save");
  Skipped tooLarge("skipped values too large");
  Skipped notFlags("skipped unlock flags that are not 1");
  Skipped heldLevels("held upgrade levels to the upgrade's highest");
  for (const auto& [key, value] : blob.items()) {
    // The save never writes a value of 0 or below; such members change nothing.
    if (value.is_number_unsigned() ? value.get<uint64_t>() == 0 : value.get<int64_t>() <= 0) continue;
    const auto it = allowed.find(key);
    if (it == allowed.end()) {
      unknown.Add(key);
      continue;
    }
    const bool fits = value.is_number_unsigned() ? value.get<uint64_t>() <= uint64_t{INT32_MAX}
                                                 : value.get<int64_t>() <= int64_t{INT32_MAX};
    if (!fits) {
      tooLarge.Add(key);
      continue;
    }
    auto v = static_cast<int32_t>(value.get<int64_t>());
    const CloudKey& k = *it->second;
    if (k.kind == CloudValue::Flag && v != 1) {
      notFlags.Add(key);
      continue;
    }
    if (k.kind == CloudValue::Upgrade && v > UpgradeLimits::Max(k.upgrade)) {
      heldLevels.Add(key + " = " + std::to_string(v) + " (" + std::to_string(UpgradeLimits::Max(k.upgrade)) + ")");
      v = UpgradeLimits::Max(k.upgrade);
      if (v <= 0) continue;
    }
    accepted.emplace_back(&k, v);
  }
  for (const Skipped* s : {&unknown, &tooLarge, &notFlags, &heldLevels}) s->Report();
  // Everything was checked; now it all goes in together, or nothing does.
  const bool saved = tw::PlayerPrefs::Update([&] {
    for (const auto& [k, v] : accepted) {
      if (k->kind == CloudValue::Healed) {
        tw::PlayerPrefs::SetFloat(k->key, static_cast<float>(v));
      } else {
        tw::PlayerPrefs::SetInt(k->key, v);
      }
    }
    return true;
  });
  if (!saved) {
    tw::LogError("cloud save: the loaded values could not be saved to the profile; it is left as it was");
    return CloudLoad::NotSaved;
  }
  return CloudLoad::Applied;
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
  if (!services.IsInitialized()) return;
  cloudBusy_ = true;
  tw::Ref<DataManager> self(this);
  services.OpenSavedGame(std::string(kSavedGameName), [self](tw::SavedGameHandle handle, std::string error) {
    DataManager* dm = self.Get();
    if (dm == nullptr) return;
    if (!error.empty()) {
      dm->cloudBusy_ = false;
      ShowServiceProblem("opening the saved game to write it", "UI_WriteError", "UI_CloudWriteFailed", error);
      return;
    }
    dm->savedGame = handle;
    if (!handle.isOpen) {
      dm->cloudBusy_ = false;
      ShowServiceProblem("opening the saved game to write it", "UI_WriteError", "UI_CloudWriteFailed",
                         "the saved game was not opened");
      return;
    }
    tw::GameServices::Get().WriteSavedGame(handle, dm->ProfileToSavedData(), [self](tw::SavedGameHandle updated, std::string writeError) {
      DataManager* dm = self.Get();
      if (dm == nullptr) return;
      dm->cloudBusy_ = false;
      if (!writeError.empty()) {
        ShowServiceProblem("writing the saved game", "UI_WriteError", "UI_CloudWritingFailed", writeError);
        return;
      }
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
  for (int tries = 0; tries < 11 && !tw::GameServices::Get().IsInitialized(); ++tries) co_await tw::WaitForSeconds{1.0f};
  if (!tw::GameServices::Get().IsInitialized()) {
    cloudBusy_ = false;
    tw::LogError("cloud save: the game services did not become ready in 11 s; nothing was loaded");
    ShowLoadProblem("UI_CloudLoadNotReady");
    co_return;
  }
  tw::Ref<DataManager> self(this);
  tw::GameServices::Get().OpenSavedGame(std::string(kSavedGameName), [self](tw::SavedGameHandle handle, std::string error) {
    DataManager* dm = self.Get();
    if (dm == nullptr) return;
    if (!error.empty()) {
      dm->cloudBusy_ = false;
      ShowServiceProblem("opening the saved game to load it", "UI_LoadError", "UI_CloudOpenFailed", error);
      return;
    }
    dm->savedGame = handle;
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
    dm->cloudBusy_ = false;
    if (!error.empty()) {
      ShowServiceProblem("reading the saved game", "UI_LoadError", "UI_CloudReadFailed", error);
      return;
    }
    if (const CloudLoad outcome = dm->ApplySavedData(data); outcome != CloudLoad::Applied) {
      ShowLoadProblem(LoadProblemTerm(outcome));
      return;
    }
    RecordExchange(handle.modifiedTicks);
    tw::ShowAlert(tw::Localization::Get("UI_Success"), tw::Localization::Get("UI_CloudRead"));
  });
}
