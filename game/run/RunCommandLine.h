#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/profile/GameKinds.h"

/// Selects a run straight from the command line: the character (its code, e.g. "Grandma", or its
/// kind name, e.g. "OldLady"; "Priestess" when empty), the map code ("Moor" when empty) and hard
/// mode, through DataManager as the selection screens would. `bot` names the simulator's scripted
/// player for "GameScene": "kite" (the default on the headless backend), "wander" or "none";
/// `invincible` makes the run's player ignore damage. Nothing is changed when every argument is
/// empty or false, unless `intoRun` says the command starts a run (which needs a selection). False,
/// with the reason in the error log, when a code names nothing.
bool ConfigureRunFromCommandLine(const std::string& character, const std::string& map, bool hard, bool invincible,
                                 const std::string& bot, bool intoRun = false);

/// Finds a character by its code ("Grandma") or its kind name ("OldLady"): its code and kind.
/// False when no character template answers to it.
bool FindCharacter(const std::string& asked, std::string& code, PlayerKind& kind);

/// What the command line asked of the run's scripted player.
struct CommandLineBot {
  /// A run was configured from the command line.
  bool configured = false;
  std::string bot;
  bool invincible = false;
};
const CommandLineBot& CommandLineBotSettings();
/// Puts back settings read before (a replay configures its own run, then lets go).
void RestoreCommandLineBot(const CommandLineBot& bot);
/// The bot the last run's scene was built with ("kite", ...; "none" for a bot that only makes the
/// player invincible); empty when a person played it.
const std::string& BotOfRun();
void NoteBotOfRun(const std::string& bot);

/// The codes `--character` and `--map` take, one a line with what they name: every character
/// (its code, kind name, name and price) and every map (its code and price), from the shipped
/// tables and templates.
std::string ListCodes();

/// The character codes (in kind order) and the map codes (in table order) of the shipped game.
std::vector<std::string> CharacterCodes();
std::vector<std::string> MapCodes();

/// Developer mode shows the run's debug button. It is on with the `--debug` option, or when the
/// profile's hidden "DeveloperMode" entry is 1; a player's run never shows the button.
void SetDeveloperModeFromCommandLine(bool on);
bool DeveloperMode();

/// Adds the run summary of the running (or last) run to `out`: timeElased, levelReached,
/// goldEarned, enemyKilled, healedHP, playerDead, cleared, deals (every damage record that was
/// held or dealt damage: kind, isUlt, deal, time), weapons (held at the end), relics, the loot
/// counts, levelUpTimes (the run clock at each level-up), deathTimes (the run clock at each fall
/// to 0 health, revived or not), deathCauses (beside each fall, the kind of the enemy whose touch
/// brought it) and killedBy (the last fall's cause when the run was lost, else empty).
void WriteRunSummary(nlohmann::json& out);
