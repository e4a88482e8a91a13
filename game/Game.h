#pragma once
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
};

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
void ConfigureRun(const RunOptions& options);
/// Adds the run summary fields to the simulator's report.
void WriteSummary(nlohmann::json& out);
/// Active enemies, gems (and other pickups) and projectiles of the running run; zeros outside a
/// run. Cheap enough to ask every frame.
LiveCounts CountLive();

}  // namespace game
