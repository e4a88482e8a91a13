/*
 * Swaps the mod report in the shared mod state for an invented one and later puts the real one
 * back. LongReport builds the replacement mod by mod: Mod makes an entry, Add and Refuse fill its
 * lists, and the finished entry is copied into the report, so it must be complete by then. The
 * real report waits in one static optional, and whether that holds a value tells both public
 * functions if a swap is in force.
 */
#include <optional>
#include <string>

#include "game/Game.h"
#include "game/mods/ModState.h"
#include "game/mods/Mods.h"

namespace game {
namespace {

// The report set aside while the replacement is shown, empty otherwise. As a function-local static
// it keeps its value between the two public calls.
std::optional<mods::ModReport>& Original() {
  static std::optional<mods::ModReport> original;
  return original;
}

// Makes an entry for a mod that loaded; entries for a failed or disabled mod clear `loaded`
// afterwards. The folder is built from m.id, since the parameter has already been moved from:
// "letters" gives "mods/letters".
mods::ModInfo Mod(std::string id, std::string name, std::string version, std::string author, std::string description) {
  mods::ModInfo m;
  m.id = std::move(id);
  m.folder = "mods/" + m.id;
  m.name = std::move(name);
  m.version = std::move(version);
  m.author = std::move(author);
  m.description = std::move(description);
  m.loaded = true;
  m.hash = std::string(40, 'a');
  return m;
}

void Add(mods::ModInfo& m, mods::ModChange::Kind kind, const std::string& name, bool replaces = false) {
  m.changes.push_back({kind, name, replaces});
}

// Copies the id from the entry, which must have it by now. `whole` goes only into the refusal:
// `loaded` is left alone, so the caller clears that itself.
void Refuse(mods::ModInfo& m, std::string file, std::string where, std::string reason, bool whole = false) {
  m.refusals.push_back({m.id, std::move(file), std::move(where), std::move(reason), whole});
}

mods::ModReport LongReport() {
  using Kind = mods::ModChange::Kind;
  mods::ModReport r;
  // What a hostile folder may hold: unbroken words, markup, placeholders and control characters.
  mods::ModInfo hostile = Mod(std::string(60, 'x'), std::string(200, 'W'), std::string(40, '9'),
                              "<color=#ff0000>red</color> {0} {1}\t\r\n\x01",
                              std::string(120, 'M') + " " + std::string(400, 'm') + " <b>bold</b>");
  hostile.gameVersions = {std::string(80, '1'), "2.0"};
  Add(hostile, Kind::Template, std::string(150, 'Q'));
  Refuse(hostile, std::string(180, 'p') + ".json", std::string(90, 'w'), std::string(300, 'r'));
  r.mods.push_back(hostile);

  mods::ModInfo fen = Mod("fen-and-ranger", "The Fen and the Ranger", "1.4.2", "Mara Holt and the Fenwatch crew",
                          "A new hero who shoots from afar and a drowned marsh of twenty minutes with its own floor, its "
                          "own stage schedule and a thumbnail for the map screen.");
  fen.gameVersions = {"1.0", "1.1", "1.2"};
  Add(fen, Kind::Hero, "Ranger");
  Add(fen, Kind::Map, "Fen");
  Add(fen, Kind::Template, "Ranger");
  Add(fen, Kind::Template, "MapTileFen");
  Add(fen, Kind::Table, "StageFen");
  Add(fen, Kind::Row, "Characters/Ranger");
  Add(fen, Kind::Row, "Maps/Fen");
  Add(fen, Kind::SpritePage, "art/ranger.png");
  // With these 24 the entry has 34 changes, and only the last of them replaces something.
  for (int i = 0; i < 24; ++i) Add(fen, Kind::Text, "Map_Fen_Tip" + std::to_string(i));
  Add(fen, Kind::Language, "Esperanto");
  Add(fen, Kind::Row, "Characters/Priestess", true);
  r.mods.push_back(fen);

  mods::ModInfo many = Mod("big-overhaul", "Big Overhaul", "0.9.0-beta.3", "overhaul team",
                           "Replaces most of the game's numbers: every stage schedule, the weapons' level tables and "
                           "dozens of texts.");
  many.gameVersions = {"1.2"};
  // The four loops give 60 + 300 + 3 + 40 = 403 changes: 363 replacements, then 40 sprites that
  // count as additions.
  for (int i = 0; i < 60; ++i) Add(many, Kind::Template, "WeaponTemplateNumber" + std::to_string(i), true);
  for (int i = 0; i < 300; ++i) Add(many, Kind::Text, "Weapon_Text_" + std::to_string(i), true);
  for (int i = 1; i <= 3; ++i) Add(many, Kind::Table, "Stage" + std::to_string(i), true);
  for (int i = 0; i < 40; ++i) Add(many, Kind::Sprite, "Overhaul/Frame" + std::to_string(i));
  r.mods.push_back(many);

  // More refusals than the screen lists, with long paths, places and reasons.
  mods::ModInfo partly = Mod("half-broken", "Half Broken", "2.0", "someone",
                             "Some of this is fine and a lot of it is not.");
  Add(partly, Kind::Template, "Skeleton", true);
  Refuse(partly, "data/Stage9.csv", "row 1000001", "the table holds more than 100000 rows; the rest was not read");
  Refuse(partly, "templates/enemies/very/deeply/nested/folder/names/that/go/on/and/on/BigBossOfTheSwamp.json",
         "children[3].children[0].components[2].type", "names a component that does not exist: \"Laser\"");
  // An empty place goes with a refusal about the file as a whole, so entries without one are shown
  // too.
  Refuse(partly, "art/huge.png", "", "the image is 40000 x 40000 pixels; at most 4096 x 4096 is taken");
  Refuse(partly, "templates/../../outside.json", "", "the path leads out of the mod's folder");
  Refuse(partly, "data/Characters.csv", "row 3, column Speed", "not a number: \"fast\"");
  Refuse(partly, "localization/Texts.csv", "row 9", "changes a profile key (\"Gold\"), which no mod may do");
  // Together with the six above this makes 56 refusals, while `loaded` stays true: the mod was
  // taken in part.
  for (int i = 0; i < 50; ++i) {
    Refuse(partly, "templates/extra/Thing" + std::to_string(i) + ".json", "components[0].hp",
           "the wrong type: a text where a number belongs");
  }
  r.mods.push_back(partly);

  // Name, version and author are empty, which leaves the id as the only thing to call this mod by.
  mods::ModInfo broken = Mod("broken-json", "", "", "", "");
  broken.loaded = false;
  Refuse(broken, "mod.json", "line 3, column 14", "not JSON: a comma or a closing brace was expected", true);
  r.mods.push_back(broken);

  mods::ModInfo off = Mod("quiet-off", "Quiet Mod", "1.0", "Jürgen Äßmann", "Turned off by the player.");
  // ShowLongModReport overwrites `on` from the profile, so the entry stays off only because the
  // same id is turned off there as well.
  off.on = false;
  off.loaded = false;
  r.mods.push_back(off);

  mods::ModInfo letters = Mod("letters", "Überlieferung · Сказки · Μύθοι", "1.0", "Ωмега",
                              "Названия и тексты на других языках · Ελληνικά κείμενα · Grüße aus Köln.");
  Add(letters, Kind::Language, "Русский");
  Add(letters, Kind::Text, "Язык");
  r.mods.push_back(letters);

  // Six entries, small-0 to small-5, that replace the same sprite; they bring the report to 13
  // mods.
  for (int i = 0; i < 6; ++i) {
    mods::ModInfo small = Mod("small-" + std::to_string(i), "Small Mod " + std::to_string(i), "1." + std::to_string(i),
                              "a player", "One more texture.");
    Add(small, Kind::Sprite, "UI/Button", true);
    r.mods.push_back(small);
  }
  return r;
}

}  // namespace

void ShowLongModReport() {
  mods::ModReport& report = mods::State().report;
  // Must come before the assignment below. On a second call `report` already holds the
  // replacement, and saving that would lose the real one.
  if (!Original()) Original() = report;
  report = LongReport();
  // The profile says which of them the player turned off, as at a start with them; the one meant
  // to be off is turned off in it.
  mods::Mods::SetOn("quiet-off", false);
  for (mods::ModInfo& m : report.mods) m.on = mods::Mods::PendingOn(m.id);
}

void PutBackModReport() {
  if (!Original()) return;
  mods::State().report = std::move(*Original());
  // Moving the report out leaves the optional engaged. Without the reset the next
  // ShowLongModReport would save nothing, and the next call here would restore a moved-from
  // report.
  Original().reset();
}

}  // namespace game
