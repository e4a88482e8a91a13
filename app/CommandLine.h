#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Balance.h"
#include "app/LayoutSweep.h"
#include "game/Game.h"

namespace app {

/// Everything the command line can ask for. Each option is declared once in CommandLine.cpp with
/// its type and range, so every value here has already been checked when `Parse` returns.
struct Options {
  std::string command = "play";  ///< "play", "sim", "shot", "audio", "profile", "script", "balance" or "mods"
  std::string scene;
  game::RunOptions run;
  bool seedGiven = false;
  bool secondsGiven = false;
  /// shot: the in-run panel to open before the picture.
  std::string open;
  uint64_t seed = 1;
  double seconds = 1200;
  /// sim: frames a second of real time, stepped in fixed slices as the window is (0: one
  /// 1/60 s step a frame).
  double frameRate = 0;
  bool json = false;
  int frames = 30;
  int width = 1920, height = 1080;
  std::string out;
  std::string profile;
  std::string inputScript;
  /// The deployment settings file (the cloud cipher's settings); empty: the installed one.
  std::string deployment;
  /// Where the saved-games stand-in keeps the cloud saves; empty: the remembered folder.
  std::string savesFolder;
  /// script: the end-to-end script to play.
  std::string scriptFile;
  /// replay: the replay file, and whether to compare its summary with the recorded one.
  std::string replayFile;
  bool check = false;
  bool debugLog = false;
  /// The language of this start's texts, over the saved choice and the system's (a table's column
  /// name or a language code); empty: the saved or the system's.
  std::string language;
  /// balance: what the report plays (its profile and hard mode come from --profile and --hard).
  BalanceOptions balance;
  /// Folders of players' mods beside the profile's "mods" folder, in load order (--mods DIR).
  std::vector<std::string> modFolders;
  /// mods check: the folder of mods to check.
  std::string modsCheck;
  LayoutOptions layout;
};

/// Reads the command line into `o`. Returns nothing when the program should go on, otherwise the
/// exit code to end with: 0 after `--help` or `--version`, 2 after a bad value (with the reason
/// and a hint on standard error).
std::optional<int> Parse(int argc, char** argv, Options& o);

}  // namespace app
