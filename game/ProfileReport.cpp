/*
 * Collects the profile's figures into one JSON object and turns such an object into text. Numbers
 * come straight from the preferences by key, with a fallback for keys not yet stored, while the
 * unlocked characters and maps are found by testing each code of their table. The text is made
 * from the JSON alone, so a new plain field shows up there without further work.
 */
#include "game/ProfileReport.h"

#include <sstream>

#include "engine/core/Resources.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/achievements/AchievementIds.h"
#include "game/profile/CSVReader.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"

namespace {

// The codes of a shipped table's rows, in table order.
std::vector<std::string> Codes(const char* table) {
  // A table that cannot be loaded is read as empty text, and rows without a Code are skipped.
  std::vector<std::string> out;
  const CSVObject t = CSVReader::Read(tw::Resources::LoadText(table).value_or(""));
  for (const CSVRow& row : t.dict) {
    if (auto code = CSVObject::Text(row, "Code")) out.push_back(*code);
  }
  return out;
}

}  // namespace

nlohmann::json ProfileReport() {
  using tw::PlayerPrefs;
  nlohmann::json r = nlohmann::json::object();
  r["Gold"] = PlayerPrefs::GetInt(ProfileKeys::Gold, 0);
  r["TotalGold"] = PlayerPrefs::GetInt(ProfileKeys::TotalGold, 0);
  r["TotalKilled"] = PlayerPrefs::GetInt(ProfileKeys::TotalKilled, 0);
  r["TotalHealed"] = PlayerPrefs::GetFloat(ProfileKeys::TotalHealed, 0);
  nlohmann::json upgrades = nlohmann::json::object();
  // Counts from 1 up to and including Luck, so an upgrade numbered after Luck would be left out of
  // the report.
  for (int i = 1; i <= static_cast<int>(DataManager::UpgradeName::Luck); ++i) {
    upgrades[DataManager::GetUpgradeName(i)] = PlayerPrefs::GetInt(DataManager::GetUpgradeName(i), 0);
  }
  r["upgrades"] = upgrades;
  // Keeps the codes that are unlocked under the given prefix, in table order.
  auto unlocked = [](std::string_view prefix, const std::vector<std::string>& codes) {
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& c : codes) {
      if (DataManager::IsUnlock(prefix, c)) list.push_back(c);
    }
    return list;
  };
  r["characters"] = unlocked(DataManager::CHAR_UNLOCK, Codes("Characters"));
  r["maps"] = unlocked(DataManager::MAP_UNLOCK, Codes("Maps"));
  r["reviewCounter"] = PlayerPrefs::GetInt(ProfileKeys::reviewCounter, 0);
  r["TutorialShowed"] = PlayerPrefs::GetInt(ProfileKeys::TutorialShowed, 0);
  r["TipOrder"] = PlayerPrefs::GetInt(ProfileKeys::TipOrder, 0);
  r["musicVolume"] = PlayerPrefs::GetFloat(ProfileKeys::musicVolume, ProfileKeys::defaultMusicVolume);
  r["soundVolume"] = PlayerPrefs::GetFloat(ProfileKeys::soundVolume, ProfileKeys::defaultSoundVolume);
  nlohmann::json achievements = nlohmann::json::array();
  for (const AchievementId* a : AchievementIds::All()) {
    const std::string& id = a->value();
    // An achievement without an identifier has no preference key of its own to look up.
    if (id.empty()) continue;
    if (PlayerPrefs::GetInt(std::string(ProfileKeys::AchievementPrefix) + id, 0) != 0) {
      achievements.push_back({{"constant", std::string(a->constant())}, {"identifier", id}});
    }
  }
  r["achievements"] = achievements;
  return r;
}

std::string ProfileReportText(const nlohmann::json& report) {
  std::ostringstream out;
  // A nlohmann object iterates in key order, not insertion order: "Gold" comes first, and capitals
  // precede "achievements".
  for (auto it = report.begin(); it != report.end(); ++it) {
    if (it.key() == "achievements") {
      out << "achievements: " << it->size() << " unlocked\n";
      for (const auto& a : *it) out << "  " << a["constant"].get<std::string>() << " (" << a["identifier"].get<std::string>() << ")\n";
    } else if (it.key() == "upgrades") {
      // Upgrades are written as lines of their own, with no heading.
      for (auto u = it->begin(); u != it->end(); ++u) out << u.key() << ": " << u.value().dump() << "\n";
    } else {
      out << it.key() << ": " << it.value().dump() << "\n";
    }
  }
  return out.str();
}
