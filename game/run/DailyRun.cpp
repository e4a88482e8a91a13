/*
 * Derives a daily run from a date: the date is checked, hashed to a seed, and the seed picks a
 * character and a map from the game's own lists. Select puts the pick into DataManager, while the
 * profile remembers the date of the last attempt taken, which decides whether another one counts.
 */
#include "game/run/DailyRun.h"

#include <chrono>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/profile/DataManager.h"
#include "game/profile/RunHistory.h"
#include "game/run/RunCommandLine.h"
#include "game/mods/Mods.h"
#include "game/player/PlayerData.h"

std::string DailyRun::Today() { return RunHistory::Now().substr(0, 10); }

bool DailyRun::ValidDate(const std::string& date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  // Checking for digits first means stoi below cannot throw or meet a sign. The calendar check
  // then refuses days such as February 30.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (date[i] < '0' || date[i] > '9') return false;
  }
  const int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(5, 2)), d = std::stoi(date.substr(8, 2));
  const std::chrono::year_month_day day{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                                        std::chrono::day(static_cast<unsigned>(d))};
  return y >= 2000 && y <= 2999 && day.ok();
}

uint64_t DailyRun::Seed(const std::string& date) {
  // FNV-1a over the day's name, then one round of SplitMix64 to spread it: the same on every
  // machine, whatever its byte order or word size.
  uint64_t h = 14695981039346656037ull;
  // The cast keeps the hash the same whether char is signed or not.
  for (const char c : std::string("Tarnwick daily ") + date) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  h += 0x9e3779b97f4a7c15ull;
  h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
  h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
  return h ^ (h >> 31);
}

std::optional<DailyRun::Pick> DailyRun::PickFor(const std::string& date) {
  // The game's own characters and maps only: a player's mods change nothing of the day's pick.
  std::vector<Pick> characters;
  for (int k = 0; k < static_cast<int>(PlayerKind::Last); ++k) {
    Pick p;
    if (FindCharacter(std::string(PlayerData::KindName(static_cast<PlayerKind>(k))), p.character, p.kind)) {
      characters.push_back(p);
    }
  }
  std::vector<std::string> maps;
  for (const std::string& code : MapCodes()) {
    bool modded = false;
    for (const mods::ModMap& m : mods::Mods::Maps()) modded = modded || m.code == code;
    if (!modded) maps.push_back(code);
  }
  if (characters.empty() || maps.empty()) return std::nullopt;
  const uint64_t seed = Seed(date);
  Pick pick = characters[static_cast<size_t>(seed % characters.size())];
  // Takes the seed's upper half, so the map does not simply follow the character: an upper half of
  // 10 with 4 maps gives index 2. Adding or reordering maps or characters can change a date's
  // pick.
  pick.map = maps[static_cast<size_t>((seed >> 32) % maps.size())];
  return pick;
}

bool DailyRun::Select(const std::string& date, bool counts) {
  if (!ValidDate(date)) {
    tw::LogError("DailyRun: \"" + date + "\" is no day");
    return false;
  }
  const std::optional<Pick> pick = PickFor(date);
  if (!pick) {
    tw::LogError("DailyRun: the game has no character or map for the daily run");
    return false;
  }
  DataManager& dm = DataManager::Instance();
  // The daily fields are set only after both selections succeed. The map is chosen in its normal
  // mode, not hard.
  if (!dm.SelectCharacter(pick->character, pick->kind) || !dm.SelectMap(pick->map, false)) return false;
  dm.dailyDate = date;
  dm.dailyCounts = counts;
  return true;
}

bool DailyRun::AttemptCounts(const std::string& date) {
  return tw::PlayerPrefs::GetString(kAttemptKey, "") != date;
}

bool DailyRun::TakeAttempt(const std::string& date) {
  // One date is stored, replacing the one before; AttemptCounts then turns false for this date.
  tw::PlayerPrefs::SetString(kAttemptKey, date);
  return tw::PlayerPrefs::Save();
}
