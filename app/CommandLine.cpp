/*
 * Turns the program's arguments into a filled Options, or into an exit code when the program
 * should stop. Small validator factories come first; each returns a CLI11 check that either
 * accepts an option's text or gives the reason for refusing it. Parse binds options to fields of
 * Options, attaches these checks, and lets CLI11 read the arguments. Rules that span several
 * options, and values derived from them, are handled after that read, because a validator sees one
 * option's text at a time. Commands share several fields, which works because at most one
 * top-level command is accepted per start.
 */
#include "app/CommandLine.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/ShotSize.h"
#include "engine/core/Compat.h"
#include "engine/core/Quoted.h"
#include "game/run/SimBot.h"

#ifndef TW_VERSION
#define TW_VERSION "0.1.0"
#endif

namespace app {
namespace {

// The longest run anyone simulates is a few twenty-minute runs with revives; a day of frames
// would only fill memory with frame times.
constexpr double kMaxSeconds = 36000;
// At 60 frames a second this is 3600 s, an hour of stepping before the picture.
constexpr int kMaxFrames = 216000;

// Whole decimal text only: "5abc", "1e9", " 5" and "" are refused rather than read in part.
template <typename T>
bool ReadWhole(std::string_view text, T& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  std::from_chars_result read{};
  // The branch is picked at compile time, so an integer type never instantiates the floating-point
  // reader.
  if constexpr (std::is_floating_point_v<T>) {
    read = tw::FloatFromChars(text.data(), end, value);
  } else {
    read = std::from_chars(text.data(), end, value);
  }
  // Both halves are needed: the error code catches text with no number or one too large for T, and
  // the end pointer catches leftovers. "5abc" reads 5 without an error but stops at the "a", so it
  // is refused.
  return read.ec == std::errc() && read.ptr == end;
}

std::string Shown(const std::string& text) { return text.empty() ? "an empty value" : tw::Quoted(text); }

// An integer in [min, max]. The text is rewritten in plain decimal so the parser's own
// conversion reads exactly the number checked here (it would read "010" as octal).
template <typename T>
CLI::Validator Whole(T min, T max) {
  // Built once and captured by copy, since the validator runs during the parse, long after this
  // call has returned.
  const std::string range = "[" + std::to_string(min) + ", " + std::to_string(max) + "]";
  // CLI11 takes an empty return as acceptance and any other text as the error message. The text
  // arrives by reference, so a validator can also change what the option goes on to convert.
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        T value{};
        if (!ReadWhole(text, value)) return Shown(text) + " is not a whole number in " + range;
        // Reached by numbers that fit T: with [1, 256], "300" is reported as outside the range,
        // while a number too big for an int already failed in ReadWhole and gets the message
        // above.
        if (value < min || value > max) return Shown(text) + " is outside " + range;
        text = std::to_string(value);
        return {};
      },
      "INT in " + range, "whole number");
}

// A finite number in [min, max]: "nan", "inf" and "1e308" never reach a conversion to frames.
CLI::Validator Finite(double min, double max) {
  // The casts make the message read 36000 and not 36000.000000, so the bounds passed in should be
  // whole numbers.
  const std::string range = "[" + std::to_string(static_cast<long long>(min)) + ", " +
                            std::to_string(static_cast<long long>(max)) + "]";
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        double value = 0;
        // The finite test has to come before the range test: a NaN compares false with both bounds
        // and would pass it.
        if (!ReadWhole(text, value) || !std::isfinite(value)) {
          return Shown(text) + " is not a number in " + range;
        }
        if (value < min || value > max) return Shown(text) + " is outside " + range;
        return {};
      },
      "NUMBER in " + range, "finite number");
}

CLI::Validator NotEmpty(const std::string& what) {
  // The empty description adds no type hint to the option's help, since what is wanted differs
  // from option to option.
  return CLI::Validator(
      [what](std::string& text) -> std::string { return text.empty() ? "needs " + what + ", not an empty value" : ""; },
      "", "not empty");
}

// A day of the calendar, as the daily run names it.
CLI::Validator Day() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        return game::ValidDailyDate(text) ? "" : "\"" + text + "\" is no day: give YYYY-MM-DD, from 2000-01-01 to 2999-12-31";
      },
      "YYYY-MM-DD", "day");
}

// A folder, or a path where one can be made; never an empty path (that would mean "here").
CLI::Validator FolderPath() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "needs a folder, not an empty value";
        std::error_code ec;
        // The overload with an error code reports failure through the type instead of throwing. A
        // missing path is accepted, and nothing is created here; a path whose status cannot be
        // read is neither missing nor a folder, so it is refused.
        const auto status = std::filesystem::status(text, ec);
        if (status.type() != std::filesystem::file_type::not_found &&
            status.type() != std::filesystem::file_type::directory) {
          return Shown(text) + " is not a folder";
        }
        return {};
      },
      "DIR", "folder");
}

// An input file that can be read at once: a folder or a FIFO would read as nothing, or never.
CLI::Validator RegularFile() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        struct stat info {};
        if (text.empty()) return "needs a file, not an empty value";
        // stat looks at the path without opening it, so a FIFO cannot block here. It follows
        // symbolic links, so a link to a regular file is accepted.
        if (::stat(text.c_str(), &info) != 0) return Shown(text) + " does not exist";
        if (!S_ISREG(info.st_mode)) return Shown(text) + " is not a regular file";
        return {};
      },
      "FILE", "regular file");
}

// A file to be written: its folder must be there, and it must not itself be a folder.
CLI::Validator OutputFile() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "needs a file name, not an empty value";
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path path(text);
        if (fs::is_directory(path, ec)) return Shown(text) + " is a folder, not a file";
        const fs::path parent = path.parent_path();
        // A bare name such as "a.png" has an empty parent, which means the current folder, so
        // there is nothing to look up. "shots/a.png" needs "shots" to exist already.
        if (!parent.empty() && !fs::is_directory(parent, ec)) return "no folder " + Shown(parent.string());
        return {};
      },
      "FILE", "output file");
}

CLI::Validator Size() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // The width and height are dropped here, because a validator can only hand back text;
        // Parse calls ShotSizeProblem again to keep them.
        int w = 0, h = 0;
        const std::string problem = ShotSizeProblem(text, w, h);
        return problem.empty() ? problem : Shown(text) + " " + problem;
      },
      "WxH", "size");
}

// The bots a run can be played by; a balance report has no use for one that plays nothing.
std::vector<std::string> BotNames(bool withNone) {
  std::vector<std::string> names;
  for (std::string_view b : SimBot::kBots) {
    if (withNone || b != "none") names.emplace_back(b);
  }
  return names;
}

// The options of a headless run, shared by `sim` and `shot`.
void AddRunOptions(CLI::App& cmd, Options& o, std::vector<CLI::Option*>& seeds,
                   std::vector<CLI::Option*>& seconds) {
  // Each command that calls this gets its own option objects, all bound to the same fields of
  // Options. The pointers are collected because the field alone cannot tell a given value from the
  // default.
  seeds.push_back(cmd.add_option("--seed", o.seed, "seed of the run's random numbers")
                      ->check(Whole<uint64_t>(0, std::numeric_limits<uint64_t>::max())));
  seconds.push_back(cmd.add_option("--seconds", o.seconds, "game seconds to simulate")->check(Finite(0, kMaxSeconds)));
  cmd.add_option("--bot", o.run.bot, "who plays: kite, novice, newcomer, still, wander or none")
      ->check(CLI::IsMember(BotNames(true)));
  cmd.add_flag("--invincible", o.run.invincible, "the player ignores damage");
  cmd.add_flag("--json", o.json, "print the summary as one JSON object");
  cmd.add_option("--input", o.inputScript, "script of timed input events")->check(RegularFile());
}

}  // namespace

// Expects a freshly constructed Options: the "given" flags are only ever raised and the balance
// command line is appended to, so a second call on the same object would mix two command lines.
std::optional<int> Parse(int argc, char** argv, Options& o) {
  CLI::App app{"Tarnwick: survive the waves for twenty minutes.", "tarnwick"};
  app.set_version_flag("--version", std::string("tarnwick ") + TW_VERSION);
  // No command at all is allowed and leaves `command` at its default, "play".
  app.require_subcommand(0, 1);
  // Lets an option that a command does not know go up to the main program, so "sim --map X" works
  // like "--map X sim". Subcommands inherit this setting when they are created, so it has to come
  // before them.
  app.fallthrough();

  // Every command.
  std::string log = "error";
  app.add_option("--log", log, "debug: the debug log goes to standard error too")
      ->check(CLI::IsMember({"debug", "error"}));
  app.add_option("--profile", o.profile, "folder of the profile database and saved games")->check(FolderPath());
  app.add_option("--deployment", o.deployment, "deployment settings file (the cloud save's cipher settings)")
      ->check(RegularFile());
  app.add_option("--saves-folder", o.savesFolder, "folder for the cloud saves (remembered by the profile)")
      ->check(FolderPath());
  app.add_option("--language", o.language, "language of the texts for this start (English, German, or a code: en, de)")
      ->check(NotEmpty("a language"));
  app.add_option("--mods", o.modFolders, "a folder of players' mods (or one mod) loaded after the profile's mods folder; "
                 "may be given more than once")
      ->check(FolderPath());
  // Play, simulate or render.
  app.add_option("--scene", o.scene, "scene to open")->check(NotEmpty("a scene name"));
  app.add_option("--character", o.run.character, "character code of a run")->check(NotEmpty("a character code"));
  app.add_option("--map", o.run.map, "map code of a run")->check(NotEmpty("a map code"));
  app.add_flag("--hard", o.run.hard, "the map's hard mode");
  app.add_flag("--debug", o.run.debug, "developer mode: the run shows its debug button");

  // `sim` must be the first to add its run options: the --daily check below takes seeds.front() to
  // be the --seed of `sim`.
  std::vector<CLI::Option*> seeds, seconds;
  CLI::App* sim = app.add_subcommand("sim", "simulate a run headless and print its summary");
  AddRunOptions(*sim, o, seeds, seconds);
  CLI::Option* daily = sim->add_option("--daily", o.run.daily, "play that day's daily run (YYYY-MM-DD, UTC)")->check(Day());
  // The range starts at 1, so the default of 0 still means that no frame rate was asked for.
  sim->add_option("--frame-rate", o.frameRate, "frames a second the game is drawn at; the game still steps 1/60 s")
      ->check(Finite(1, 1000));

  CLI::App* shot = app.add_subcommand("shot", "render a scene to a PNG without a display");
  AddRunOptions(*shot, o, seeds, seconds);
  // These are the panel names that the layout sweep also passes to game::OpenRunPanel.
  shot->add_option("--open", o.open, "in-run panel to open before the picture (after --seconds)")
      ->check(CLI::IsMember({"levelup", "relic", "pause", "gameover", "revive", "clear"}));
  shot->add_option("--frames", o.frames, "frames to step before the picture")->check(Whole<int>(1, kMaxFrames));
  std::string size;
  shot->add_option("--size", size, "picture size in pixels")->check(Size());
  shot->add_option("--out", o.out, "PNG file to write")->required()->check(OutputFile());

  CLI::App* audio = app.add_subcommand("audio", "write every sound and music clip as WAV");
  audio->add_option("--out", o.out, "folder for the WAV files")->required()->check(NotEmpty("a folder"));

  CLI::App* list = app.add_subcommand("list", "print the character and map codes");

  CLI::App* profile = app.add_subcommand("profile", "print the profile's values and unlocked achievements");
  profile->add_flag("--json", o.json, "print them as one JSON object");

  CLI::App* runs = app.add_subcommand("runs", "print the profile's run history: every run, best times, lifetime figures");
  runs->add_flag("--json", o.json, "print it as one JSON object");

  CLI::App* script = app.add_subcommand("script", "play the whole game headless from a script of timed steps");
  script->add_option("FILE", o.scriptFile, "the script")->required()->check(RegularFile());
  AddRunOptions(*script, o, seeds, seconds);

  CLI::App* balance = app.add_subcommand(
      "balance", "play many simulated runs and write runs.csv and report.html (--hard: hard mode as well; "
      "--profile DIR: each run starts from a copy of it)");
  // A reference into `o`, so the options below write straight into o.balance.
  BalanceOptions& b = o.balance;
  balance->add_option("--runs", b.runs, "seeds per character, map and bot")->check(Whole<int>(1, 10000));
  balance->add_option("--out", b.out, "folder for runs.csv and report.html (needed unless --from)")->check(FolderPath());
  balance->add_option("--characters", b.characters, "character codes (default: all)")->delimiter(',');
  balance->add_option("--maps", b.maps, "map codes (default: all)")->delimiter(',');
  // The list is split at the commas before the check, so "novice,kite" is tested as two names.
  balance->add_option("--bots", b.bots, "bots (default: novice,kite)")
      ->delimiter(',')
      ->check(CLI::IsMember(BotNames(false)));
  balance->add_option("--jobs", b.jobs, "simulations at once (default: one a core)")->check(Whole<int>(1, 256));
  // The upper bound leaves room for the 10000 runs allowed by --runs, so counting up from the
  // first seed cannot wrap past the largest 64-bit value.
  CLI::Option* firstSeed = balance->add_option("--seed", b.firstSeed, "first seed (default: seeds drawn at random)")
      ->check(Whole<uint64_t>(0, std::numeric_limits<uint64_t>::max() - 10000));
  balance->add_option("--seeds", b.seeds, "the seeds to play, instead of --runs seeds from --seed")
      ->delimiter(',')
      ->check(Whole<uint64_t>(0, std::numeric_limits<uint64_t>::max()))
      ->excludes(firstSeed);
  // Kept in a variable because --from is accepted only together with it.
  CLI::Option* check = balance->add_option("--check", b.check, "targets file to hold the runs against (exit 1 on a miss)")
      ->check(RegularFile());
  balance->add_option("--cluster", b.cluster, "a Dask scheduler (tcp://HOST:PORT) whose workers play the runs")
      ->check(NotEmpty("an address"));
  balance->add_option("--worker-game", b.workerGame,
                      "the game a cluster's worker runs (default: tarnwick on the worker's path)")
      ->check(NotEmpty("a program"));
  balance->add_option("--from", b.from, "check this runs.csv instead of playing runs")->check(RegularFile())->needs(check);
  // Goes to the balance's own field and is not added to `seconds`, so it has no effect on
  // secondsGiven.
  balance->add_option("--seconds", b.seconds, "game seconds a run may last at most")->check(Finite(1, kMaxSeconds));

  CLI::App* replay = app.add_subcommand(
      "replay", "play a recorded run: in the window (1x, 2x, 4x, pause), or headless with --json or --check");
  // Checked only for being non-empty, because the text may be a name in the profile's replays
  // folder and not a path from here.
  replay->add_option("FILE", o.replayFile, "the replay (a .twr file, or a name in the profile's replays folder)")
      ->required()
      ->check(NotEmpty("a replay file"));
  replay->add_flag("--json", o.json, "play headless and print the run summary as one JSON object");
  replay->add_flag("--check", o.check, "play headless and fail when the summary differs from the recorded one");

  CLI::App* layout = app.add_subcommand(
      "layout", "check every screen and panel at every screen size for widgets off the screen and overflowing text");
  layout->add_option("--out", o.layout.out, "folder for the pictures and problems.txt")->required()->check(NotEmpty("a folder"));
  // The command's own option wins over the main one of the same name: after "layout" the value
  // goes to o.layout.language, before it to o.language.
  layout->add_option("--language", o.layout.language, "language to check (default: the active one)")
      ->check(NotEmpty("a language"));
  layout->add_option("--only", o.layout.only, "one screen or panel by name (title, settings, hud, levelup...)")
      ->check(NotEmpty("a name"));

  CLI::App* modsCommand = app.add_subcommand("mods", "players' content");
  // "mods" alone is an error. With "mods check DIR" the command is still recorded as "mods", and
  // the folder is in o.modsCheck.
  modsCommand->require_subcommand(1);
  CLI::App* modsCheck = modsCommand->add_subcommand(
      "check", "check a folder of mods (or one mod) and print what each adds, replaces and what was refused; "
      "exits with 1 on any refusal");
  modsCheck->add_option("DIR", o.modsCheck, "the folder")->required()->check(CLI::ExistingDirectory);

  // CLI::Success, thrown for --help and --version, derives from CLI::ParseError, so it has to be
  // caught first or help would end with 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; CLI11's own code for the error is dropped in favour of 2.
    app.exit(e);
    return 2;
  }

  // A new top-level command has to be added to this list too; one left out would parse without
  // error and then run as "play".
  for (CLI::App* cmd : {sim, shot, audio, list, profile, runs, script, balance, layout, modsCommand, replay}) {
    if (cmd->parsed()) o.command = cmd->get_name();
  }
  // The day chooses the daily run's character, map and seed: none of them can be asked for too.
  if (daily->count() > 0) {
    // Names the first clash in this order, so giving both --map and --hard reports --map. For the
    // seed the count is what matters, since the field holds 1 even when nothing was given.
    const char* clash = !o.run.character.empty() ? "--character"
                        : !o.run.map.empty()     ? "--map"
                        : o.run.hard             ? "--hard"
                        : !seeds.empty() && seeds.front()->count() > 0 ? "--seed"
                                                                        : nullptr;
    if (clash != nullptr) {
      std::fprintf(stderr, "sim --daily: the day chooses the run; %s cannot be given with it\n", clash);
      return 2;
    }
  }
  // Counting uses of the option tells "--seed 1" from the default of 1, and likewise "--seconds
  // 1200" from the default of 1200.
  for (const CLI::Option* seed : seeds) o.seedGiven = o.seedGiven || seed->count() > 0;
  for (const CLI::Option* given : seconds) o.secondsGiven = o.secondsGiven || given->count() > 0;
  // The validator has already accepted this text, so the call is made for the two numbers. Without
  // --size the default 1920 x 1080 stays.
  if (!size.empty()) ShotSizeProblem(size, o.width, o.height);
  o.debugLog = log == "debug";
  // Copied only after the parse, because --profile, --hard and --mods belong to the main program
  // and may come before or after "balance".
  b.profile = o.profile;
  b.hard = o.run.hard;
  b.firstSeedGiven = firstSeed->count() > 0;
  b.mods = o.modFolders;
  // As a shell would take it back: plain words bare, anything else in single quotes.
  for (int i = 0; i < argc; ++i) {
    const std::string_view a = argv[i];
    // An empty argument counts as not plain, so it is kept as '' and does not vanish from the
    // line.
    const bool plain = !a.empty() && a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                         "0123456789_./,:=@%+-") == std::string_view::npos;
    std::string word = plain ? std::string(a) : "'";
    if (!plain) {
      // Nothing can be escaped inside single quotes, so a quote in the text closes them, adds an
      // escaped quote and opens them again: it's becomes 'it'\''s'.
      for (const char c : a) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
      word += "'";
    }
    b.commandLine += (i > 0 ? " " : "") + word;
  }
  return std::nullopt;
}

}  // namespace app
