#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// Players' content: folders of data (templates, tables, texts, sprite pages) loaded after the
/// game's own, checked like it and more. Nothing a mod holds is ever run as code.
///
/// Where mods are found, in load order (a later mod wins over an earlier one, and every mod over
/// the game's own data):
///   1. "<profile folder>/mods/NAME/", NAME in byte order;
///   2. each `--mods DIR` of the command line, in the order given, its "DIR/NAME/" in byte order
///      (DIR itself is one mod when it holds a mod.json).
/// A mod is identified by its folder name (`ModInfo::id`); a second folder of the same name is
/// refused as a whole.
///
/// On and off: every mod found is on unless the player turned it off. The profile keeps the
/// folder names of the mods that are off under the key "ModsOff" (a JSON array of strings; no
/// key, or a key that does not read, means every mod is on). That key is the game's, written only
/// by SetOn; it is not carried by the cloud save. A mod itself can never change a profile key: a
/// mod's achievement table is refused, the unlock flags and the cloud save's keys are read from
/// our own tables only (Resources::LoadOwnText), and the heroes and maps a mod adds are open from
/// the start without a flag.
///
/// When a change takes effect: AFTER A RESTART of the game. The set is read once at start-up,
/// when the content is loaded; SetOn only records the choice (Report() keeps describing the
/// loaded set, with `on` as it was at start; PendingOn() tells the new choice so a screen can
/// say "takes effect after a restart").
///
/// Runs with mods: while any mod is loaded (Active() not empty) the session is modded. Its runs
/// pay their gold and count in the lifetime totals like any run, but nothing unlocks an
/// achievement (nor a relic or weapon flag, whose first unlock reports one):
/// RunCountsForAchievements() is false. The cloud save keeps its format and carries nothing of
/// mods. The run summary (sim's JSON) names the set under "mods"; a replay names and checks the
/// same set through Active() and ActiveSetHash().

namespace mods {

/// What a mod adds or replaces, one entry per thing the game can name.
struct ModChange {
  enum class Kind {
    Template,    ///< an object template ("Priestess", "MapTileStage1")
    Table,       ///< a whole table replaced or added ("Stage1", a new map's schedule)
    Row,         ///< a row of a keyed table ("Characters" row "Ranger")
    Text,        ///< a localised term ("Map_Fen_Name")
    Language,    ///< a new language column ("Esperanto")
    SpritePage,  ///< a sprite page (PNG with its frame list)
    Sprite,      ///< a sprite or animation name
    Hero,        ///< a hero the hero screen offers (template + "Characters" row)
    Map,         ///< a map the map screen offers (row, schedule, floor, thumbnail)
  };
  Kind kind = Kind::Template;
  /// The name the game knows it by ("Ranger", "Characters/Ranger", "Map_Fen_Name").
  std::string name;
  /// True when the game (or an earlier mod) had a thing of that name: it is replaced.
  bool replaces = false;

  /// "template", "table", "row", "text", "language", "sprite page", "sprite", "hero", "map":
  /// stable words a screen can build its own terms from ("Mods_Kind_" + word).
  static std::string_view KindName(Kind kind);
};

/// One thing of a mod that was not taken, and why.
struct ModRefusal {
  /// The mod's folder name (ModInfo::id); the folder itself when no mod.json was readable.
  std::string mod;
  /// The file inside the mod folder, relative and with '/' ("data/Stage9.csv"); empty for the
  /// folder as a whole.
  std::string file;
  /// Where in the file: "row 12, column Time", an object path ("children[1].components[0].type",
  /// "Ranger/Contact: CircleCollider: radius"), or empty for the whole file.
  std::string where;
  /// Why, in English ("names a component that does not exist: \"Laser\"").
  std::string reason;
  /// True when the whole mod was skipped because of it.
  bool wholeMod = false;

  /// "mod: file: where: reason" (parts left out when empty), as `mods check` prints it.
  std::string Line() const;
};

/// A mod found at start-up.
struct ModInfo {
  std::string id;                 ///< folder name; the key of the on/off choice
  std::filesystem::path folder;   ///< where it lies
  // From mod.json (empty when it could not be read).
  std::string name;
  std::string version;
  std::string author;
  std::vector<std::string> gameVersions;  ///< the game versions it was made for
  std::string description;                ///< one line
  /// On at start-up (the choice the loaded content follows).
  bool on = true;
  /// Some of its content is in play (on, and not skipped whole).
  bool loaded = false;
  /// Its content's hash: SHA-1 of every file taken, in load order (name and bytes), hex.
  std::string hash;
  std::vector<ModChange> changes;      ///< what it adds and replaces, in load order
  std::vector<ModRefusal> refusals;    ///< what was not taken
};

/// Everything found and done at start-up.
struct ModReport {
  std::vector<ModInfo> mods;  ///< in load order
  /// Every refusal of every mod, in load order (the same entries as in `mods`).
  std::vector<ModRefusal> AllRefusals() const;
  bool Clean() const { return AllRefusals().empty(); }
  /// The report as `tarnwick mods check` prints it: each mod with its metadata, its changes and
  /// its refusals, one a line.
  std::string Text() const;
};

/// One mod of the set a run plays with.
struct ActiveMod {
  std::string id;
  std::string version;
  std::string hash;
  bool operator==(const ActiveMod&) const = default;
};

/// A map a mod added: its "Maps" row's code, the template of its stage (an object with a
/// TableStage: schedule, floor, music), the resource name of that schedule and the sprite of its
/// thumbnail.
struct ModMap {
  std::string code;
  std::string stage;
  std::string schedule;
  std::string thumbnail;
};

class Mods {
 public:
  /// The mods found at start-up and what became of each. Empty before loading and without mods.
  static const ModReport& Report();

  /// The loaded mods (on, with content in play), in load order: what a run record or a replay
  /// names. Empty for an unmodded game.
  static const std::vector<ActiveMod>& Active();
  /// One hash of the whole active set (SHA-1 hex of the ids, versions and hashes in order); empty
  /// without mods.
  static std::string ActiveSetHash();
  /// A set as a player reads it: each mod's id and version in load order ("Fen 1.0.0, Moss 2.1");
  /// empty for no mods. Run records and replay refusals name sets this way.
  static std::string Describe(const std::vector<ActiveMod>& set);
  /// False while any mod is loaded: modded runs unlock no achievements.
  static bool RunCountsForAchievements();

  /// The heroes the loaded mods added: their template names, in load order (the hero screen
  /// offers them after ours).
  static const std::vector<std::string>& Heroes();
  /// The template of the added hero whose Player has charName `code`; empty when none has.
  static std::string HeroTemplate(std::string_view code);
  /// The maps the loaded mods added, in load order (the map screen offers them after ours).
  static const std::vector<ModMap>& Maps();
  /// The added map of `code`, or null.
  static const ModMap* FindMap(std::string_view code);

  /// The player's choice for the mod `id`, as the profile holds it now.
  static bool PendingOn(std::string_view id);
  /// Records the choice in the profile ("ModsOff") and saves it; takes effect after a restart.
  static void SetOn(std::string_view id, bool on);
  /// True when some choice differs from what the loaded set follows (a restart would change it).
  static bool RestartPending();
};

}  // namespace mods
