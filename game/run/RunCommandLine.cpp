/*
 * Turns command-line requests into a selected run and reports on a run as text or JSON. A hero
 * name is matched first against the built-in character templates, then against those the active
 * mods add, and the result goes into DataManager along with the map. What was asked of the
 * scripted player stays in function-local statics that other code reads, copies and puts back. The
 * code listings read the same templates and tables. The summary combines DataManager's totals with
 * the GameManager snapshot, which is refreshed first while a run is still alive.
 */
#include "game/run/RunCommandLine.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/scene/Template.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerData.h"
#include "game/profile/CSVReader.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"
#include "game/mods/Mods.h"
#include "game/weapons/Weapon.h"

namespace {
// Holds the one copy of the settings, made on first use, so it starts unconfigured with no bot and
// damage on.
CommandLineBot& Bot() {
  static CommandLineBot b;
  return b;
}

}  // namespace

// The character templates are named after their kind; the code is the template's charName.
bool FindCharacter(const std::string& asked, std::string& code, PlayerKind& kind) {
  // The first match in kind order wins. `code` and `kind` are written only on a match, so the
  // caller's values survive a miss.
  for (int i = 0; i < static_cast<int>(PlayerKind::Last); ++i) {
    const auto k = static_cast<PlayerKind>(i);
    const tw::Template* t = tw::Templates::Find(PlayerData::KindName(k));
    // A kind without a template is passed over, not treated as an error.
    if (t == nullptr) continue;
    const nlohmann::json& settings = PlayerData::PlayerSettings(*t);
    const auto it = settings.find("charName");
    // A charName of the wrong type is reported when the template is made; the kind name still works.
    const std::string charName = it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
    if (asked == charName || asked == PlayerData::KindName(k)) {
      code = charName;
      kind = k;
      return true;
    }
  }
  return false;
}

namespace {

// A hero a player's mod added, by its code or its template's name: the template, with the code
// and the kind it plays as.
std::string FindModHero(const std::string& asked, std::string& code, PlayerKind& kind) {
  for (const std::string& name : mods::Mods::Heroes()) {
    const tw::Template* t = tw::Templates::Find(name);
    if (t == nullptr) continue;
    const nlohmann::json& settings = PlayerData::PlayerSettings(*t);
    const std::string charName = settings.value("charName", std::string());
    if (asked != charName && asked != name) continue;
    code = charName;
    // A mod hero plays as a Priestess unless its playerKind names a known kind.
    kind = PlayerKind::Priestess;
    if (const auto k = PlayerData::KindByName(settings.value("playerKind", std::string()))) kind = *k;
    return name;
  }
  // Empty means no mod hero answered; the caller tests for exactly that.
  return {};
}
}  // namespace


bool ConfigureRunFromCommandLine(const std::string& character, const std::string& map, bool hard, bool invincible,
                                 const std::string& bot, bool intoRun) {
  // Returns true because nothing was asked, which is not a failure. With `intoRun` set, the
  // defaults below are selected instead.
  if (!intoRun && character.empty() && map.empty() && !hard && !invincible && bot.empty()) return true;
  std::string code;
  PlayerKind kind = PlayerKind::Priestess;
  const std::string asked = character.empty() ? "Priestess" : character;
  std::string heroTemplate;
  // Built-in characters are tried first, so a mod hero that shares a code or name with one is not
  // reached from here. An unknown name returns before DataManager or the bot settings are touched.
  if (!FindCharacter(asked, code, kind)) {
    heroTemplate = FindModHero(asked, code, kind);
    if (heroTemplate.empty()) {
      tw::LogError("no character \"" + asked + "\"");
      return false;
    }
  }
  DataManager& dm = DataManager::Instance();
  const bool characterRow = dm.SelectCharacter(code, kind);
  // Written for built-in characters too, where it is empty, so a mod hero's template from an
  // earlier selection does not linger.
  dm.selectedCharacterTemplate = heroTemplate;
  const std::string mapCode = map.empty() ? "Moor" : map;
  // The map is selected even when the character row was missing, so one attempt can log both
  // problems.
  const bool mapRow = dm.SelectMap(mapCode, hard);
  if (!characterRow) tw::LogError("no row for the character \"" + code + "\" in the Characters table");
  if (!mapRow) tw::LogError("no map \"" + mapCode + "\"");
  // The values are positional and follow CommandLineBot's field order: configured, bot,
  // invincible. They are set even when a row was missing and false is returned.
  Bot() = {true, bot, invincible};
  // A run asked for by name is no daily run (sim --daily makes it one afterwards).
  dm.dailyDate.clear();
  dm.dailyCounts = false;
  return characterRow && mapRow;
}

// This refers to the live settings. A caller that means to restore them later must take a copy
// before configuring another run, which overwrites the same object.
const CommandLineBot& CommandLineBotSettings() { return Bot(); }

void RestoreCommandLineBot(const CommandLineBot& bot) { Bot() = bot; }

namespace {
// Kept apart from Bot(): that one holds what was asked for, this one what was noted for a scene.
std::string& RunBot() {
  static std::string bot;
  return bot;
}
}  // namespace

const std::string& BotOfRun() { return RunBot(); }
void NoteBotOfRun(const std::string& bot) { RunBot() = bot; }

std::string ListCodes() {
  std::string out = "characters (--character CODE or KIND):\n";
  const auto text = tw::Resources::LoadText("Characters");
  // A table that fails to load is parsed as empty text, so the optional is not dereferenced while
  // empty.
  const CSVObject characters = CSVReader::Read(text ? *text : std::string());
  for (int i = 0; i < static_cast<int>(PlayerKind::Last); ++i) {
    const auto k = static_cast<PlayerKind>(i);
    const tw::Template* t = tw::Templates::Find(PlayerData::KindName(k));
    if (t == nullptr) continue;
    const std::string code = PlayerData::PlayerSettings(*t).value("charName", std::string());
    const CSVRow* row = characters.GetDictByCode("Code", code);
    char line[160];
    const std::string kind(PlayerData::KindName(k));
    // The strings made by value_or are temporaries that last until this whole call ends, which
    // keeps their c_str pointers valid. Text beyond 159 characters is cut. A character without a
    // table row shows a blank name and "?" for its price.
    std::snprintf(line, sizeof line, "  %-15s %-15s %-12s %s gold\n", code.c_str(), kind.c_str(),
                  row != nullptr ? CSVObject::Text(*row, "Name").value_or("").c_str() : "",
                  row != nullptr ? CSVObject::Text(*row, "Price").value_or("?").c_str() : "?");
    out += line;
  }
  for (const std::string& name : mods::Mods::Heroes()) {
    const tw::Template* t = tw::Templates::Find(name);
    if (t == nullptr) continue;
    // A mod hero without a charName is listed under its template name, which FindModHero also
    // accepts.
    const std::string code = PlayerData::PlayerSettings(*t).value("charName", name);
    const CSVRow* row = characters.GetDictByCode("Code", code);
    char line[160];
    std::snprintf(line, sizeof line, "  %-15s %-15s %-12s (a mod's hero)\n", code.c_str(), name.c_str(),
                  row != nullptr ? CSVObject::Text(*row, "Name").value_or("").c_str() : "");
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

// Built-in characters come first in kind order, then mod heroes in the order Mods lists them.
std::vector<std::string> CharacterCodes() {
  std::vector<std::string> codes;
  for (int i = 0; i < static_cast<int>(PlayerKind::Last); ++i) {
    const tw::Template* t = tw::Templates::Find(PlayerData::KindName(static_cast<PlayerKind>(i)));
    if (t == nullptr) continue;
    const nlohmann::json& settings = PlayerData::PlayerSettings(*t);
    if (const auto it = settings.find("charName"); it != settings.end() && it->is_string()) codes.push_back(*it);
  }
  for (const std::string& name : mods::Mods::Heroes()) {
    if (const tw::Template* t = tw::Templates::Find(name)) codes.push_back(PlayerData::PlayerSettings(*t).value("charName", name));
  }
  return codes;
}

std::vector<std::string> MapCodes() {
  const auto text = tw::Resources::LoadText("Maps");
  const CSVObject maps = CSVReader::Read(text ? *text : std::string());
  std::vector<std::string> codes;
  for (const CSVRow& row : maps.dict) {
    // Rows with a missing or empty Code are left out, so each entry returned is non-empty.
    if (auto code = CSVObject::Text(row, "Code"); code && !code->empty()) codes.push_back(*code);
  }
  return codes;
}

namespace {
bool& DeveloperFlag() {
  static bool on = false;
  return on;
}
}  // namespace

void SetDeveloperModeFromCommandLine(bool on) { DeveloperFlag() = on; }

bool DeveloperMode() {
  // Either source is enough. With the flag set, the stored preference is not read, and a missing
  // preference counts as 0.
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
  // Once the scene is gone there is no GameManager to ask, so the static result of the last run
  // stands in.
  out["cleared"] = gm != nullptr ? gm->cleared : GameManager::lastRunCleared;

  nlohmann::json deals = nlohmann::json::array();
  for (size_t k = 0; k < dm.dealByWeapon.size(); ++k) {
    for (int form = 0; form < 2; ++form) {
      const DataManager::Deal& d = dm.dealByWeapon[k][static_cast<size_t>(form)];
      // Form 0 is the normal weapon and 1 its Ult. A record is dropped only when all three tests
      // fail: a weapon no longer held that dealt 0 but has 3 seconds of time is still listed.
      if (!d.held && d.totalTime == 0 && d.deal == 0) continue;
      const auto kind = static_cast<WeaponKind>(k);
      deals.push_back({{"kind", static_cast<int>(k)},
                       {"isUlt", form == 1},
                       {"deal", d.deal},
                       {"time", dm.GetDealTime(kind, form == 1)}});
    }
  }
  out["deals"] = std::move(deals);

  // A run that has left its scene (the clear, a death) reports what it held as it ended.
  if (GameManager* running = dm.gameManager.Get()) running->SnapshotRun();
  // Read after the refresh above, so a live run reports its present holdings and an ended one
  // those last saved.
  const GameManager::RunSnapshot& run = GameManager::lastRun();
  nlohmann::json weapons = nlohmann::json::array();
  for (const auto& w : run.weapons) {
    weapons.push_back({{"kind", static_cast<int>(w.kind)}, {"level", w.level}, {"upgraded", w.upgraded}});
  }
  out["weapons"] = std::move(weapons);
  nlohmann::json relics = nlohmann::json::array();
  nlohmann::json relicLevels = nlohmann::json::array();
  for (size_t i = 0; i < run.relics.size(); ++i) {
    const auto& r = run.relics[i];
    relics.push_back(static_cast<int>(r.kind));
    bool first = true;
    // Looks back for an earlier take of the same kind. Takes of kinds 4, 7, 4 give three entries
    // in `relics` but two in `relicLevels`, where kind 4 uses the level on its first entry.
    for (size_t j = 0; j < i; ++j) first = first && run.relics[j].kind != r.kind;
    if (first) relicLevels.push_back({{"kind", static_cast<int>(r.kind)}, {"name", RelicKindName(r.kind)}, {"level", r.level}});
  }
  out["relics"] = std::move(relics);
  out["relicLevels"] = std::move(relicLevels);
  nlohmann::json used = nlohmann::json::object();
  // Relies on MAGNET to MEAT being consecutive values that index itemsUsed; a kind added outside
  // that span would not be reported.
  for (int k = static_cast<int>(Item::ItemKind::MAGNET); k <= static_cast<int>(Item::ItemKind::MEAT); ++k) {
    used[ItemKindName(static_cast<Item::ItemKind>(k))] = run.loot.itemsUsed[static_cast<size_t>(k)];
  }
  out["itemsUsed"] = std::move(used);
  out["containersOpened"] = run.loot.containersOpened;
  out["boxesDropped"] = run.loot.boxesDropped;
  out["boxesOpened"] = run.loot.boxesOpened;
  out["gemsDropped"] = run.loot.gemsDropped;
  out["gemsCollected"] = run.loot.gemsCollected;
  out["levelUpTimes"] = run.loot.levelUpTimes;
  out["deathTimes"] = run.loot.deathTimes;
  out["deathCauses"] = run.loot.deathCauses;
  // What ended a lost run: the cause of its last fall (empty for a clear or a run still going).
  const bool lost = dm.playerDead && !out["cleared"].get<bool>();
  // Reads back `cleared` from the JSON, so that key must be written earlier. A player who fell but
  // still cleared the run gets an empty cause.
  out["killedBy"] = lost && !run.loot.deathCauses.empty() ? run.loot.deathCauses.back() : std::string();
  // The players' content the run played on: the set's hash and each mod's (empty without mods).
  nlohmann::json modList = nlohmann::json::array();
  for (const mods::ActiveMod& m : mods::Mods::Active()) modList.push_back({{"id", m.id}, {"version", m.version}, {"hash", m.hash}});
  out["mods"] = {{"set", mods::Mods::ActiveSetHash()}, {"mods", std::move(modList)},
                 {"countsForAchievements", mods::Mods::RunCountsForAchievements()}};
}
