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
  /// Developer mode (`--debug`): the run shows its debug button.
  bool debug = false;
};

/// Counts the simulator tracks at their peak.
struct LiveCounts {
  int enemies = 0;
  int gems = 0;
  int projectiles = 0;
};

/// Registers the game's components, templates folder and scenes with the engine.
void Register();
/// The scene the game opens on.
std::string StartScene();
/// Prepares a run straight from the command line (selection, hard mode, the simulator's bot).
void ConfigureRun(const RunOptions& options);
/// The character and map codes the command line takes, with what they name, for `tarnwick list`.
std::string CodeList();
/// Adds the run summary fields to the simulator's report.
void WriteSummary(nlohmann::json& out);
/// Active enemies, gems (and other pickups) and projectiles of the running run; zeros outside a
/// run. Cheap enough to ask every frame.
LiveCounts CountLive();

}  // namespace game
