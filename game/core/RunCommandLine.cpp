/*
 * Turns command-line choices into the state a run starts from, and reports on runs.
 * ConfigureRunFromCommandLine puts the character and map into DataManager and keeps the bot
 * options in a function-local static, which CommandLineBotSettings reads. WriteRunSummary goes the
 * other way, from DataManager and the live GameManager to JSON. Developer mode is a separate
 * process-wide flag joined with a stored preference.
 */
#include "game/core/RunCommandLine.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/scene/Template.h"
#include "game/core/GameManager.h"
#include "game/core/Player.h"
#include "game/core/PlayerData.h"
#include "game/profile/CSVReader.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"
#include "game/weapons/Weapon.h"

namespace {
CommandLineBot& Bot() {
  static CommandLineBot b;
  return b;
}

// The character templates are named after their kind; the code is the template's charName.
bool FindCharacter(const std::string& asked, std::string& code, PlayerKind& kind) {
  // The loop stops before Last. A kind without a template is passed over, so it can't be chosen,
  // and the outputs are written only on a match.
  for (int i = 0; i < static_cast<int>(PlayerKind::Last); ++i) {
    const auto k = static_cast<PlayerKind>(i);
    const tw::Template* t = tw::Templates::Find(PlayerData::KindName(k));
    if (t == nullptr) continue;
    const std::string charName = PlayerData::PlayerSettings(*t).value("charName", std::string());
    if (asked == charName || asked == PlayerData::KindName(k)) {
      code = charName;
      kind = k;
      return true;
    }
  }
  return false;
}
}  // namespace


bool ConfigureRunFromCommandLine(const std::string& character, const std::string& map, bool hard, bool invincible,
                                 const std::string& bot) {
  // With no option at all, the profile's selection and the bot settings stay untouched, and that
  // counts as success.
  if (character.empty() && map.empty() && !hard && !invincible && bot.empty()) return true;
  std::string code;
  PlayerKind kind = PlayerKind::Priestess;
  // One option is enough to bring in the defaults for the rest: --hard alone selects Priestess on
  // Moor in hard mode.
  const std::string asked = character.empty() ? "Priestess" : character;
  if (!FindCharacter(asked, code, kind)) {
    tw::LogError("no character \"" + asked + "\"");
    return false;
  }
  DataManager& dm = DataManager::Instance();
  // Both selections run before their results are joined, so a false result for the character
  // doesn't keep the map from being selected.
  const bool characterRow = dm.SelectCharacter(code, kind);
  const bool mapRow = dm.SelectMap(map.empty() ? "Moor" : map, hard);
  Bot() = {true, bot, invincible};
  return characterRow && mapRow;
}

const CommandLineBot& CommandLineBotSettings() { return Bot(); }

std::string ListCodes() {
  std::string out = "characters (--character CODE or KIND):\n";
  const auto text = tw::Resources::LoadText("Characters");
  const CSVObject characters = CSVReader::Read(text ? *text : std::string());
  for (int i = 0; i < static_cast<int>(PlayerKind::Last); ++i) {
    const auto k = static_cast<PlayerKind>(i);
    const tw::Template* t = tw::Templates::Find(PlayerData::KindName(k));
    if (t == nullptr) continue;
    const std::string code = PlayerData::PlayerSettings(*t).value("charName", std::string());
    const CSVRow* row = characters.GetDictByCode("Code", code);
    char line[160];
    const std::string kind(PlayerData::KindName(k));
    // snprintf cuts a line longer than 159 characters, newline included, instead of overrunning
    // the buffer. The temporaries behind c_str() live until the full expression ends.
    std::snprintf(line, sizeof line, "  %-15s %-15s %-12s %s gold\n", code.c_str(), kind.c_str(),
                  row != nullptr ? CSVObject::Text(*row, "Name").value_or("").c_str() : "",
                  row != nullptr ? CSVObject::Text(*row, "Price").value_or("?").c_str() : "?");
    out += line;
  }
  out += "maps (--map CODE, --hard for hard mode):\n";
  const auto mapText = tw::Resources::LoadText("Maps");
  const CSVObject maps = CSVReader::Read(mapText ? *mapText : std::string());
  for (const CSVRow& row : maps.dict) {
    char line[96];
    std::snprintf(line, sizeof line, "  %-15s %s gold\n", CSVObject::Text(row, "Code").value_or("").c_str(),
                  CSVObject::Text(row, "Price").value_or("?").c_str());
    out += line;
  }
  return out;
}

namespace {
bool& DeveloperFlag() {
  static bool on = false;
  return on;
}
}  // namespace

void SetDeveloperModeFromCommandLine(bool on) { DeveloperFlag() = on; }

bool DeveloperMode() {
  // A set flag decides without reading the preference; otherwise a stored 1 is needed, and an
  // absent key reads as 0.
  return DeveloperFlag() || tw::PlayerPrefs::GetInt(ProfileKeys::DeveloperMode, 0) == 1;
}

void WriteRunSummary(nlohmann::json& out) {
  const DataManager& dm = DataManager::Instance();
  const GameManager* gm = dm.gameManager.Get();
  out["timeElased"] = dm.timeElased;
  out["levelReached"] = dm.levelReached;
  out["goldEarned"] = dm.goldEarned;
  out["enemyKilled"] = dm.enemyKilled;
  out["healedHP"] = dm.healedHP;
  out["playerDead"] = dm.playerDead;
  // Once the manager is gone, the static result of the last run takes the place of its field.
  out["cleared"] = gm != nullptr ? gm->cleared : GameManager::lastRunCleared;

  nlohmann::json deals = nlohmann::json::array();
  for (size_t k = 0; k < dm.dealByWeapon.size(); ++k) {
    for (int form = 0; form < 2; ++form) {
      const DataManager::Deal& d = dm.dealByWeapon[k][static_cast<size_t>(form)];
      // A form not marked as held and with neither time nor damage is left out; if kind 3 was used
      // only in its second form, it yields one entry, with isUlt true.
      if (!d.held && d.totalTime == 0 && d.deal == 0) continue;
      const auto kind = static_cast<WeaponKind>(k);
      deals.push_back({{"kind", static_cast<int>(k)},
                       {"isUlt", form == 1},
                       {"deal", d.deal},
                       {"time", dm.GetDealTime(kind, form == 1)}});
    }
  }
  out["deals"] = std::move(deals);

  nlohmann::json weapons = nlohmann::json::array();
  // Without a live manager or player the weapons array is still written, empty, so readers can
  // count on the key.
  if (gm != nullptr) {
    if (const Player* p = gm->player.Get()) {
      for (const auto& w : p->weapons) {
        const Weapon* weapon = w ? w->GetComponent<Weapon>() : nullptr;
        if (weapon == nullptr) continue;
        weapons.push_back({{"kind", static_cast<int>(weapon->kind)},
                           {"level", weapon->level},
                           {"upgraded", weapon->upgraded}});
      }
    }
  }
  out["weapons"] = std::move(weapons);
  out["relics"] = nlohmann::json::array();
}
