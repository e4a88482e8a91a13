#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/replays/Replay.h"

/// Every run, in the window or simulated, records a replay (RunTape); when it ends the replay is
/// written, through the durable-file path, to the profile's "replays" folder as
/// "<yyyymmdd-hhmmss>-<character>-<map>[-hard].twr" (UTC). The folder keeps the last kKeepLast
/// runs and the best run of each character, map and mode (a clear over a fall, then the longer
/// time, the higher level, the more kills); older files are removed.
///
/// A replay plays headless (PlayHeadless, `tarnwick replay FILE --json`) or in the window
/// (Watch, `tarnwick replay FILE`), on a throwaway copy of the profile that holds the upgrades and
/// settings the run was played with, so watching changes nothing of the player's own.
class Replays {
 public:
  static constexpr size_t kKeepLast = 50;
  static constexpr std::string_view kExtension = ".twr";

  /// Hooks the recording into every run. Called once by game::Register.
  static void Register();

  // --- What the run history and the front end use ---

  /// The file name (no folder) of the replay of the run that ended last in this process, named as
  /// the run ended (the file follows within a frame); empty before any run ended, and when the
  /// last one could not be written (the reason is in the error log).
  static const std::string& LastFileName();
  /// The full path of that file; empty as LastFileName is.
  static std::filesystem::path LastFile();
  /// The folder the open profile keeps its replays in ("<profile>/replays"); empty when no
  /// profile is open.
  static std::filesystem::path Folder();
  /// Plays the replay at `file` (a full path, or a name in Folder()) in the window: the run's own
  /// HUD, at 1x, 2x or 4x, with pause and a progress bar; at its end (or on Escape) `back` is
  /// loaded and the player's own profile is open again. False, with the reason in `error` and
  /// nothing changed, when the file cannot be read or was made with another version or content.
  static bool Watch(const std::filesystem::path& file, std::string& error, const std::string& back = "MainMenuScene");
  /// True while a replay plays (in the window or headless).
  static bool Watching();

  // --- Reading and playing ---

  /// Reads and checks a replay file (at most Replay::kMaxFileBytes); false with the reason.
  static bool Read(const std::filesystem::path& file, Replay& out, std::string& error);
  /// Empty when this build can play `r`, else why not: the mod set first ("made with the mods
  /// Fen 1.0.0; now: no mods"), then the version and content ("made with 0.4.1 on other data").
  static std::string Refusal(const Replay& r);
  /// How the mods a replay was made with differ from those active now. `then` and `now` are the
  /// sets as Mods::Describe names them; `changed` the ids of the mods that differ in version or
  /// content when both sets hold the same mods in the same order.
  struct ModDifference {
    enum class Kind { Same, MadeWithout, NoneNow, Changed, OtherSet };
    Kind kind = Kind::Same;
    std::string then, now, changed;
  };
  static ModDifference CompareMods(const std::vector<mods::ActiveMod>& then, const std::vector<mods::ActiveMod>& now);
  /// Why a replay made with the mods `then` cannot play with `now` active, in a player's words;
  /// empty when the sets are the same (ids, versions and content hashes, in load order).
  static std::string ModRefusal(const std::vector<mods::ActiveMod>& then, const std::vector<mods::ActiveMod>& now);
  /// Readies the next run to play `r`: a throwaway profile with its upgrades and settings, its
  /// character and map, its tape. False with the reason (nothing changed) when it cannot.
  static bool BeginPlayback(const Replay& r, std::string& error);
  /// Puts the player's profile back after a playback (also when it never started its run).
  static void EndPlayback();
  /// Plays `r` to its end on the engine's platform (headless: as fast as it steps) and returns the
  /// summary its run ended with; nothing, with the reason, when it cannot be played or its run
  /// never started. `frameMs`, when given, gets the time of each frame of the run.
  static std::optional<nlohmann::json> PlayToEnd(const Replay& r, std::string& error, std::vector<double>* frameMs = nullptr);
  /// The run ends now if it has not (a run cut short by the simulator, a replay at its last
  /// step): the tape stops and, when it recorded, the replay is written. Returns the summary the
  /// run ended with.
  static nlohmann::json FinishRun();
  /// The summary fields a replay stores and a check compares (the simulator's summary, no
  /// performance figures).
  static nlohmann::json Summary();
  /// The fields of two summaries that differ, for a check's message; empty when they agree.
  static std::string Differences(const nlohmann::json& recorded, const nlohmann::json& played);

  /// Removes what the folder no longer keeps (see the class comment).
  static void Prune(const std::filesystem::path& folder);
};
