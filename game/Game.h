#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace game {

/// What the command line asks of a run (`--character`, `--map`, `--hard`, `sim` options).
struct RunOptions {
  std::string character;
  std::string map;
  bool hard = false;
  bool invincible = false;
  std::string bot;
  /// The command goes straight into a run: what it leaves out takes the defaults (the Priestess
  /// on the moor), since a run cannot start without a character and a map.
  bool intoRun = false;
  /// Developer mode (`--debug`): the run shows its debug button.
  bool debug = false;
  /// `sim --daily DATE`: that day's daily run (its character, map and seed; practice, so the
  /// day's attempt stays the player's).
  std::string daily = {};
};

/// True for a daily run's day, "YYYY-MM-DD".
bool ValidDailyDate(const std::string& date);
/// The seed of that day's daily run.
uint64_t DailySeed(const std::string& date);

/// Counts the simulator tracks at their peak.
struct LiveCounts {
  int enemies = 0;
  int gems = 0;
  int projectiles = 0;
};

/// Where the saved games of the game-services stand-in live from now on (and at later starts):
/// a folder the player names, made when missing; empty for the default in the profile folder.
/// False, with an error logged and nothing changed, when the folder cannot be used.
bool SetSavedGamesFolder(const std::string& folder);
/// Registers the game's components, templates folder and scenes with the engine.
void Register();
/// The scene the game opens on.
std::string StartScene();
/// Prepares a run straight from the command line (selection, hard mode, the simulator's bot).
/// False, with an error logged, when the character or map is not one of the game's.
bool ConfigureRun(const RunOptions& options);
/// The character and map codes the command line takes, with what they name, for `tarnwick list`.
std::string CodeList();
/// Adds the run summary fields to the simulator's report.
void WriteSummary(nlohmann::json& out);
/// The in-run panel holding the clock still ("levelup", "revive", "gameover", "clear", "pause"),
/// or empty when none is open. Searches the scene: ask only while the clock stands still.
std::string FrozenPanel();
/// Books the run DataManager holds into the profile as the results screen does when its normal
/// button is pressed (clear bonus, lifetime totals, end-of-run achievements, the gold). Returns
/// the gold paid.
int BookRun();
/// Puts `gold` in every gold display of the scene at once, for the layout check: the profile's
/// balance (saved) and the boxes showing it, the gold a run has picked up, the results screen's
/// earnings. Nothing else takes it in (the screens were built, the achievements checked, with
/// what was there before). Returns the balance it replaced, for the check to put back.
int ShowGoldEverywhere(int gold);
/// Adds to the open profile's run history the widest runs its screen must
/// show, for the layout check: the longest names in the language shown, hard and daily, every
/// relic and the most weapons, the largest numbers, a whole run of minutes, the newest with a
/// replay file. Use it on a copy.
void FillRunHistoryForLayout();
/// The open profile and the copy of it that stands in for it.
struct ProfileCopy {
  std::filesystem::path original;
  std::filesystem::path copy;
};
/// Saves the open profile, copies it (its preferences and the game-services stand-in's data) to a
/// new temporary folder and opens the copy in its place, so that what follows (the layout check's
/// runs, its gold and what they unlock) leaves the player's own profile as it was. Nothing is
/// copied (empty result) when no profile is open or no temporary folder can be made (logged).
ProfileCopy UseCopyOfProfile();
/// Opens the original profile again and removes the copy.
void LeaveCopyOfProfile(const ProfileCopy& copy);
/// Active enemies, gems (and other pickups) and projectiles of the running run; zeros outside a
/// run. Cheap enough to ask every frame.
LiveCounts CountLive();
/// Opens an in-run panel of the running run by name (see GameManager::OpenPanelNamed) and stops
/// the scripted player from answering it. False, with the reason in the error log, outside a run
/// or for an unknown name.
bool OpenRunPanel(const std::string& panel);
/// Gives the running run's player the experience of this level-up and `follow` more at once,
/// then opens the level-up panel: a chain, as a magnet or a large gem brings one. False outside
/// a run.
bool OpenLevelUpChain(int follow);
/// Gives the running run's player a full build to show: three more weapons, some levels, and
/// every relic at its highest level (the pause menu's longest look). False outside a run.
bool FillRunBuild();
/// Rests the pointer on the first relic icon of the running run's HUD. False without one.
bool PointAtFirstRelic();
/// Opens the settings popup of the scene on its first page (1), on the page beyond it (2) or on
/// that page's controls page (3).
/// False, logged, when the scene has no settings popup.
bool OpenSettings(int page);

/// Puts a long report of players' mods in place of the one found at start-up, for the layout
/// check and the focus walk of the Mods screen: many mods, long names, paths and reasons in no
/// language of ours, hundreds of changes and more refusals than the screen lists. The mods in
/// play stay as they were. A second call keeps the first one's original.
void ShowLongModReport();
/// Puts the report found at start-up back; nothing when ShowLongModReport has not replaced it.
void PutBackModReport();

}  // namespace game
