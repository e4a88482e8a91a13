/*
 * Answers questions about the loaded mods from the shared State(), and keeps the player's on/off
 * choices in PlayerPrefs. The two stay apart: SetOn writes only the stored list, while Report,
 * Active, Heroes and Maps go on giving what State() holds. RestartPending compares the one with
 * the other. The references and pointers handed out lead into State() itself, so they show later
 * changes to it.
 */
#include "game/mods/Mods.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/scene/Template.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/mods/ModState.h"
#include "game/profile/ProfileKeys.h"

namespace mods {

std::string_view ModChange::KindName(Kind kind) {
  switch (kind) {
    case Kind::Template: return "template";
    case Kind::Table: return "table";
    case Kind::Row: return "row";
    case Kind::Text: return "text";
    case Kind::Language: return "language";
    case Kind::SpritePage: return "sprite page";
    case Kind::Sprite: return "sprite";
    case Kind::Hero: return "hero";
    case Kind::Map: return "map";
  }
  // Reached only by a value outside the enum; with no default in the switch, a compiler can warn
  // when a new kind lacks its word.
  return "template";
}

std::string ModRefusal::Line() const {
  std::string line = mod;
  // Empty parts leave no stray separator: mod "Fen", file "data/a.csv", no place and reason
  // "expected text" give "Fen: data/a.csv: expected text".
  for (const std::string* part : {&file, &where, &reason}) {
    if (part->empty()) continue;
    line += (line.empty() ? "" : ": ") + *part;
  }
  if (wholeMod) line += " (the whole mod is skipped)";
  return line;
}

std::vector<ModRefusal> ModReport::AllRefusals() const {
  std::vector<ModRefusal> all;
  for (const ModInfo& m : mods) all.insert(all.end(), m.refusals.begin(), m.refusals.end());
  return all;
}

std::string ModReport::Text() const {
  if (mods.empty()) return "no mods found\n";
  std::string out;
  for (const ModInfo& m : mods) {
    out += "mod " + m.id + " (" + m.folder.string() + ")\n";
    if (!m.name.empty()) out += "  name: " + m.name + "\n";
    if (!m.version.empty()) out += "  version: " + m.version + "\n";
    if (!m.author.empty()) out += "  author: " + m.author + "\n";
    if (!m.gameVersions.empty()) {
      std::string list;
      for (const std::string& v : m.gameVersions) list += (list.empty() ? "" : ", ") + v;
      out += "  made for: " + list + "\n";
    }
    if (!m.description.empty()) out += "  description: " + m.description + "\n";
    // Off is tested first, so "skipped" is left for a mod that was on and still did not load.
    out += std::string("  state: ") + (!m.on ? "off" : m.loaded ? "loaded" : "skipped") + "\n";
    if (!m.hash.empty()) out += "  hash: " + m.hash + "\n";
    for (const ModChange& c : m.changes) {
      out += std::string("  ") + (c.replaces ? "replaces " : "adds ") + std::string(ModChange::KindName(c.kind)) + " " + c.name + "\n";
    }
    for (const ModRefusal& r : m.refusals) out += "  refused: " + r.Line() + "\n";
  }
  const size_t refused = AllRefusals().size();
  out += std::to_string(mods.size()) + (mods.size() == 1 ? " mod, " : " mods, ") + std::to_string(refused) +
         (refused == 1 ? " refusal\n" : " refusals\n");
  return out;
}

namespace {

// The folder names the profile says are off; an absent or unreadable key turns nothing off.
std::vector<std::string> OffList() {
  std::vector<std::string> off;
  if (!tw::PlayerPrefs::IsOpen()) return off;
  const std::optional<std::string> text = tw::PlayerPrefs::FindString(ProfileKeys::ModsOff);
  if (!text) return off;
  std::string error;
  const std::optional<nlohmann::json> j = tw::ParseJsonText(*text, error, false, 2);
  if (!j || !j->is_array()) return off;
  // An entry that is not a string is passed over alone; the others still count.
  for (const nlohmann::json& e : *j) {
    if (e.is_string()) off.push_back(e.get<std::string>());
  }
  return off;
}

}  // namespace

const ModReport& Mods::Report() { return State().report; }
const std::vector<ActiveMod>& Mods::Active() { return State().active; }
std::string Mods::ActiveSetHash() { return State().setHash; }
std::string Mods::Describe(const std::vector<ActiveMod>& set) {
  std::string out;
  // The version is left out with its space when empty: Fen 1.0.0 and an unversioned Moss read "Fen
  // 1.0.0, Moss".
  for (const ActiveMod& m : set) out += (out.empty() ? "" : ", ") + m.id + (m.version.empty() ? "" : " " + m.version);
  return out;
}
bool Mods::RunCountsForAchievements() { return State().active.empty(); }

const std::vector<std::string>& Mods::Heroes() { return State().heroes; }
std::string Mods::HeroTemplate(std::string_view code) {
  // The template's JSON is searched on each call. A name without a template or a component list is
  // passed over, and when two heroes share a charName the earlier in load order is given.
  for (const std::string& name : State().heroes) {
    const tw::Template* t = tw::Templates::Find(name);
    if (t == nullptr || !t->json.contains("components") || !t->json["components"].is_array()) continue;
    for (const nlohmann::json& c : t->json["components"]) {
      if (c.is_object() && c.value("type", std::string()) == "Player" && c.value("charName", std::string()) == code) return name;
    }
  }
  return {};
}

const std::vector<ModMap>& Mods::Maps() { return State().maps; }
// The pointer leads into State().maps, so it holds only until that list is changed.
const ModMap* Mods::FindMap(std::string_view code) {
  for (const ModMap& m : State().maps) {
    if (m.code == code) return &m;
  }
  return nullptr;
}

bool Mods::PendingOn(std::string_view id) {
  const std::vector<std::string> off = OffList();
  // Only ids turned off are stored, so one the profile has never seen counts as on.
  return std::find(off.begin(), off.end(), id) == off.end();
}

void Mods::SetOn(std::string_view id, bool on) {
  if (!tw::PlayerPrefs::IsOpen() || id.empty()) return;
  std::vector<std::string> off = OffList();
  // Taking the id out first keeps it from being listed twice when it is turned off again. With Fen
  // and Moss off, turning Fen on leaves ["Moss"]; ids of mods not found this session stay in the
  // list too.
  off.erase(std::remove(off.begin(), off.end(), id), off.end());
  if (!on) off.emplace_back(id);
  // Sorted, the stored text depends on which mods are off and not on the order of the choices.
  std::sort(off.begin(), off.end());
  tw::PlayerPrefs::SetString(ProfileKeys::ModsOff, nlohmann::json(off).dump());
  tw::PlayerPrefs::Save();
}

bool Mods::RestartPending() {
  // Only mods found at start-up are compared, and by their present choice: turning one off and on
  // again leaves nothing pending.
  for (const ModInfo& m : State().report.mods) {
    if (PendingOn(m.id) != m.on) return true;
  }
  return false;
}

// Reads the stored list at the moment of the call, so it gives the start-up choice only if asked
// before any SetOn.
bool OnAtStart(std::string_view id) { return Mods::PendingOn(id); }

}  // namespace mods
