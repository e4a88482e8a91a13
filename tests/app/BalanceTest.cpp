// The balance command plays the same runs whether one at a time or many at once, writes the
// columns the report reads, and the report script draws a page from a small table of runs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as the empty string, so callers check the content or its line
// count as well.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Keeps a trailing empty field, which getline alone would drop: "a,b," gives "a", "b" and "". Rows
// whose last cells are empty therefore still have as many fields as the header.
std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> parts;
  std::stringstream ss(line);
  std::string part;
  while (std::getline(ss, part, by)) parts.push_back(part);
  if (!line.empty() && line.back() == by) parts.emplace_back();
  return parts;
}

// Clears what an earlier process with the same id may have left, but does not create the folder; a
// test that writes into it itself must create it first.
fs::path TempDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tw-balance-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

TEST(Balance, ThePoolWritesTheSameRowsAsOneRunAtATime) {
  const fs::path alone = TempDir("alone");
  const fs::path pooled = TempDir("pooled");
  const std::vector<std::string> runs = {"balance", "--runs", "3", "--seed", "1", "--characters", "Priestess",
                                         "--maps", "Moor", "--bots", "kite,novice", "--seconds", "20"};
  std::vector<std::string> one = runs, many = runs;
  one.insert(one.end(), {"--jobs", "1", "--out", alone.string()});
  many.insert(many.end(), {"--jobs", "3", "--out", pooled.string()});
  const auto a = tw::test::RunGame(one);
  const auto b = tw::test::RunGame(many);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const std::string csv = ReadText(alone / "runs.csv");
  EXPECT_EQ(csv, ReadText(pooled / "runs.csv"));

  const std::vector<std::string> lines = Split(csv, '\n');
  ASSERT_EQ(lines.size(), 8U) << csv;  // the header, three rows a bot, the final newline
  const std::vector<std::string> header = Split(lines[0], ',');
  for (const char* column : {"seed", "character", "map", "hard", "bot", "survived_seconds", "cleared", "level",
                             "level_3min", "level_10min", "level_20min", "kills", "gold", "gems_dropped",
                             "gems_collected", "items_used", "relics", "evolutions", "levelup_times", "damage_Whip",
                             "damage_Lightning", "gold_with_clear_bonus", "start_weapon", "weapons", "death_causes", "killed_by"}) {
    EXPECT_NE(std::find(header.begin(), header.end(), column), header.end()) << column;
  }
  for (size_t i = 1; i <= 6; ++i) {
    const std::vector<std::string> row = Split(lines[i], ',');
    ASSERT_EQ(row.size(), header.size()) << lines[i];
    EXPECT_EQ(row[0], std::to_string((i - 1) % 3 + 1));
    EXPECT_EQ(row[1], "Priestess");
    EXPECT_EQ(row[4], i <= 3 ? "kite" : "novice");
    EXPECT_EQ(row[5], "20.0");
  }
  // Priestess starts with the Lightning and still holds it.
  const auto column = [&](const char* name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  EXPECT_EQ(Split(lines[1], ',')[column("start_weapon")], "Lightning");
  EXPECT_NE(Split(lines[1], ',')[column("weapons")].find("Lightning:"), std::string::npos) << lines[1];
  // Different seeds play differently.
  EXPECT_NE(lines[1].substr(2), lines[2].substr(2));
  // Nothing half-made is left beside the results.
  for (const char* aside : {".runs", ".report", "runs.csv.part"}) EXPECT_FALSE(fs::exists(pooled / aside)) << aside;
  fs::remove_all(alone);
  fs::remove_all(pooled);
}

TEST(Balance, AGivenProfileIsCopiedAndNeverChanged) {
  const fs::path profile = TempDir("profile");
  const fs::path out = TempDir("out");
  fs::create_directories(profile);
  // A profile made by a real run of the game.
  ASSERT_EQ(tw::test::RunGame({"--profile", profile.string(), "sim", "--seconds", "5", "--seed", "1"}).exitCode, 0);
  // Path to content of each file, so the comparison also notices files that were added or removed.
  std::map<std::string, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(profile)) {
    if (e.is_regular_file()) before[e.path().string()] = ReadText(e.path());
  }
  // Without this, two empty maps would compare equal and the test would prove nothing.
  ASSERT_FALSE(before.empty());
  const auto r = tw::test::RunGame({"--profile", profile.string(), "balance", "--runs", "2", "--characters",
                                    "Grandma", "--maps", "Moor", "--bots", "novice", "--seconds", "10", "--out",
                                    out.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::map<std::string, std::string> after;
  for (const auto& e : fs::recursive_directory_iterator(profile)) {
    if (e.is_regular_file()) after[e.path().string()] = ReadText(e.path());
  }
  EXPECT_EQ(before, after);
  // The working folder of the runs must be gone once the command has ended.
  EXPECT_FALSE(fs::exists(out / ".runs"));
  fs::remove_all(profile);
  fs::remove_all(out);
}

// The profile is only read: a report written inside it (or a profile inside the report's folder)
// is refused before anything is copied, however the two paths are spelled.
TEST(Balance, AnOutInsideTheProfileOrTheReverseIsRefused) {
  const fs::path dir = TempDir("nested");
  const fs::path profile = dir / "profile";
  fs::create_directories(profile / "sub");
  std::ofstream(profile / "profile.db") << "kept";
  fs::create_directory_symlink(profile, dir / "link");
  struct Case {
    std::string profile, out, says;
  };
  const std::vector<Case> cases = {
      {profile.string(), profile.string(), "inside the profile"},
      {profile.string(), (profile / "runs").string(), "inside the profile"},
      {profile.string(), (profile / "sub" / ".." / "runs").string(), "inside the profile"},
      {profile.string(), (dir / "link" / "runs").string(), "inside the profile"},
      {(dir / "link").string(), (profile / "sub").string(), "inside the profile"},
      {(dir / "." / "profile" / "").string(), (dir / "profile" / "new" / "runs").string(), "inside the profile"},
      {profile.string(), dir.string(), "inside --out"},
      {(dir / "link").string(), (dir / "x" / "..").string(), "inside --out"},
  };
  for (const Case& c : cases) {
    const auto r = tw::test::RunGame({"--profile", c.profile, "balance", "--runs", "1", "--characters", "Priestess",
                                      "--maps", "Moor", "--bots", "kite", "--seconds", "1", "--out", c.out});
    EXPECT_EQ(r.exitCode, 2) << c.profile << " / " << c.out << "\n" << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.out << ": " << r.err.substr(0, 2000);
  }
  // Nothing was added to the profile.
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(profile)) left.push_back(e.path().lexically_relative(profile));
  EXPECT_EQ(left, (std::vector<std::string>{"profile.db", "sub"})) << left.size();

  // A sibling whose name only starts with the profile's is another folder.
  const auto beside = tw::test::RunGame({"--profile", profile.string(), "balance", "--runs", "1", "--characters",
                                         "Priestess", "--maps", "Moor", "--bots", "kite", "--seconds", "1", "--out",
                                         profile.string() + "-runs"});
  EXPECT_EQ(beside.exitCode, 0) << beside.err;
  fs::remove_all(dir);
}

// The game processes whose parent is `parent` and that have not ended (a zombie has ended).
std::vector<pid_t> LiveChildren(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string stat = ReadText(e.path() / "stat");
    // pid (name) state ppid ...: the name may hold spaces, so read after its closing bracket.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    long ppid = 0;
    if (rest >> state >> ppid && ppid == parent && state != 'Z') children.push_back(std::stoi(e.path().filename()));
  }
  return children;
}

bool Alive(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

template <typename Done>
bool Within(double seconds, Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A report stopped part way (an interrupt, a kill, even kill -9) ends its runs with it, and
// leaves nothing that reads as a finished result: an earlier call's runs.csv and report.html are
// gone, and so is the working folder when the report could still clear it.
TEST(Balance, AStoppedReportEndsItsRunsAndLeavesNoResult) {
  for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
    const fs::path out = TempDir("stopped");
    fs::create_directories(out);
    std::ofstream(out / "runs.csv") << "seed\n1\n";
    std::ofstream(out / "report.html") << "<p>an earlier report</p>";
    const pid_t balance = tw::test::StartProgram(
        {TW_BINARY, "balance", "--runs", "200", "--characters", "Priestess", "--maps", "Moor", "--bots", "kite",
         "--seconds", "1300", "--jobs", "2", "--out", out.string()},
        environ, "/dev/null", out.string() + ".err");
    ASSERT_NE(balance, 0);

    // A moment into the report, with its runs going.
    std::vector<pid_t> runs;
    EXPECT_TRUE(Within(20, [&] { return !(runs = LiveChildren(balance)).empty(); })) << "no run started";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(balance, signal);
    int status = 0;
    const bool ended = Within(15, [&] { return ::waitpid(balance, &status, WNOHANG) == balance; });
    if (!ended) {
      ::kill(balance, SIGKILL);
      ::waitpid(balance, &status, 0);
    }
    EXPECT_TRUE(ended) << "signal " << signal;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ", status " << status;
    // A run plays for a few seconds more on its own: ended within one, it ended with the report.
    EXPECT_TRUE(Within(1, [&] { return std::none_of(runs.begin(), runs.end(), Alive); }))
        << "runs outlived the report stopped by signal " << signal;
    for (const pid_t run : runs) ::kill(run, SIGKILL);
    EXPECT_FALSE(fs::exists(out / "runs.csv")) << "signal " << signal;
    EXPECT_FALSE(fs::exists(out / "report.html")) << "signal " << signal;
    if (signal != SIGKILL) {
      EXPECT_FALSE(fs::exists(out / ".runs")) << "signal " << signal;
      EXPECT_NE(ReadText(out.string() + ".err").find("stopped by"), std::string::npos) << ReadText(out.string() + ".err");
    }
    fs::remove_all(out);
    fs::remove(out.string() + ".err");
  }
}

TEST(Balance, NamesThatAreNotTheGamesAreRefusedBeforeAnyRun) {
  const fs::path out = TempDir("bad");
  const auto r = tw::test::RunGame({"balance", "--characters", "Nobody", "--out", out.string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("no character \"Nobody\""), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out / "runs.csv"));
  fs::remove_all(out);
}

// Without --seed every report plays seeds of its own, drawn at random and written down beside
// the runs; --seeds gives them.
TEST(Balance, SeedsAreDrawnForEachReportAndRecorded) {
  const fs::path out = TempDir("seeds");
  const std::vector<std::string> runs = {"balance", "--runs", "2", "--characters", "Priestess", "--maps", "Moor",
                                         "--bots", "kite", "--seconds", "2", "--out", out.string()};
  std::vector<nlohmann::json> drawn;
  for (int i = 0; i < 2; ++i) {
    const auto r = tw::test::RunGame(runs);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json made = nlohmann::json::parse(ReadText(out / "provenance.json"), nullptr, false);
    ASSERT_TRUE(made.is_object());
    EXPECT_TRUE(made["seedsDrawn"].get<bool>());
    const std::vector<std::string> lines = Split(ReadText(out / "runs.csv"), '\n');
    ASSERT_EQ(lines.size(), 4U);
    for (size_t k = 0; k < 2; ++k) EXPECT_EQ(Split(lines[k + 1], ',')[0], std::to_string(made["seeds"][k].get<uint64_t>()));
    EXPECT_NE(made["commandLine"].get<std::string>().find("--runs 2"), std::string::npos);
    drawn.push_back(made["seeds"]);
  }
  EXPECT_NE(drawn[0], drawn[1]);
  std::vector<std::string> given = runs;
  given.insert(given.end(), {"--seeds", "7,9,11"});
  ASSERT_EQ(tw::test::RunGame(given).exitCode, 0);
  const std::vector<std::string> lines = Split(ReadText(out / "runs.csv"), '\n');
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(Split(lines[3], ',')[0], "11");
  EXPECT_FALSE(nlohmann::json::parse(ReadText(out / "provenance.json"))["seedsDrawn"].get<bool>());
  fs::remove_all(out);
}

// A report given players' mods plays them in every run, offers their heroes and maps, and says
// which mod set its runs played on.
TEST(Balance, ModsGivenToTheReportArePlayedByEveryRun) {
  const fs::path out = TempDir("mods");
  const auto r = tw::test::RunGame({"--mods", TW_TOOLS_DIR "/../docs/examples/mods", "balance", "--runs", "1",
                                    "--characters", "Ranger", "--maps", "Fen", "--bots", "kite", "--seconds", "2",
                                    "--out", out.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Split(ReadText(out / "runs.csv"), '\n');
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(Split(lines[1], ',')[1], "Ranger");
  const nlohmann::json made = nlohmann::json::parse(ReadText(out / "provenance.json"));
  ASSERT_EQ(made["modSets"].size(), 1U);
  EXPECT_FALSE(made["modSets"][0].get<std::string>().empty());
  // Their folders are not sent to a cluster's workers: refused, not played without them.
  const auto c = tw::test::RunGame({"--mods", TW_TOOLS_DIR "/../docs/examples/mods", "balance", "--runs", "1",
                                    "--cluster", "tcp://127.0.0.1:9", "--out", out.string()});
  EXPECT_EQ(c.exitCode, 2);
  EXPECT_NE(c.err.find("not sent to a cluster"), std::string::npos) << c.err;
  fs::remove_all(out);
}

// A small table of runs the check reads: a hero that never clears beside ones that always do, a
// hard mode that lives longer than normal, a first fall in the first minute.
const char* kCheckRuns =
    "seed,character,map,hard,bot,survived_seconds,cleared,dead,level,gold,levelup_times,death_times,start_weapon,"
    "weapons,damage_Whip,damage_Dagger\n"
    "1,Ann,Moor,0,kite,1200,1,0,30,100,30;60;90,,Whip,Whip:8;Dagger:3,900,100\n"
    "2,Ann,Moor,0,kite,1200,1,0,30,100,30;60;90,,Whip,Whip:8,900,0\n"
    "1,Bea,Moor,0,kite,1200,1,0,30,100,30;60;90,,Whip,Whip:8,900,0\n"
    "2,Bea,Moor,0,kite,1200,1,0,30,100,30;60;90,,Whip,Whip:8,900,0\n"
    "1,Cid,Moor,0,kite,300,0,1,9,10,30;60;90,45;300,Dagger,Dagger:8;Whip:1,5,995\n"
    "2,Cid,Moor,0,kite,420,0,1,9,10,30;60;90,400;420,Dagger,Dagger:8,0,900\n"
    "1,Ann,Moor,1,kite,900,0,1,20,50,25;50;75,,Whip,Whip:8,900,0\n"
    "2,Ann,Moor,1,kite,1000,0,1,20,50,25;50;75,,Whip,Whip:8,900,0\n";

const char* kCheckTargets = R"({"min_runs": 2, "maps_in_order": ["Moor"], "targets": [
 {"id": "heroes-close", "title": "t", "rule": "r", "kind": "band", "bot": "kite", "per": ["map", "hard"],
  "across": "character", "measure": "failure_rate", "band": [0.5, 1.5], "slack": 0.05, "judge": "estimate"},
 {"id": "pace", "title": "t", "rule": "r", "kind": "range", "bot": "kite", "per": ["minute"], "minutes": [0, 1],
  "measure": "levelup_gap_seconds", "estimate_within": [20, 40]},
 {"id": "no-early-fall", "title": "t", "rule": "r", "kind": "range", "bot": "kite", "select": {"hard": false},
  "per": ["map"], "measure": "fall_before_rate", "params": {"minute": 1}, "estimate_within": [0, 0]},
 {"id": "hard-harder", "title": "t", "rule": "r", "kind": "order", "bot": "kite", "per": ["character"],
  "steps": ["hard"], "measure": "mean_survival_minutes", "strict": true},
 {"id": "picked", "title": "t", "rule": "r", "kind": "range", "bot": "kite", "per": ["weapon"],
  "measure": "pick_rate", "estimate_within": [0.01, 1]}
]})";

// The check holds a table of runs against targets: each target is printed held or missed with
// its figures and intervals, the last line names every miss and the exit code says whether any.
TEST(BalanceCheck, NamesEveryTargetMissedAndExitsNonZero) {
  const fs::path dir = TempDir("check");
  fs::create_directories(dir);
  std::ofstream(dir / "runs.csv") << kCheckRuns;
  std::ofstream(dir / "targets.json") << kCheckTargets;
  const auto r = tw::test::RunGame({"balance", "--check", (dir / "targets.json").string(), "--from",
                                    (dir / "runs.csv").string()});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  for (const char* line : {
           // Cid loses every run where the median hero loses none: outside the band 0 to 5 %.
           "MISSED: heroes-close", "Cid: 100% [34, 100] n=2: MISSED", "Ann: 0% [0, 66] n=2: held",
           // Level-ups 30 s apart: the pace holds in both minutes.
           "held: pace", "minute 0: 30 s", "minute 1: 30 s",
           "MISSED: no-early-fall", "Moor: 17% [3, 56] n=6: MISSED",
           // Ann lives 20 min in normal mode and 15.8 in hard; Cid and Bea have no hard runs.
           "held: hard-harder", "Ann: Moor normal 20.0 min",
           // The Whip was taken by Cid (whose start it is not), the Dagger by Ann once.
           "held: picked", "Whip: 50% [9, 91] n=2: held", "Dagger: 17% [3, 56] n=6: held",
           "balance check: 2 of 5 targets missed: heroes-close, no-early-fall"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  // Held once the one early fall is gone and Cid's runs clear.
  std::string held = kCheckRuns;
  held.replace(held.find("45;300"), 6, "300");
  for (size_t at; (at = held.find(",Cid,Moor,0,kite,")) != std::string::npos;) {
    const size_t end = held.find('\n', at);
    held.replace(at, end - at, ",Ann,Moor,0,kite,1200,1,0,30,100,30;60;90,,Dagger,Dagger:8;Whip:1,5,995");
  }
  std::ofstream(dir / "held.csv") << held;
  const auto h = tw::test::RunGame({"balance", "--check", (dir / "targets.json").string(), "--from",
                                    (dir / "held.csv").string()});
  EXPECT_EQ(h.exitCode, 0) << h.out << h.err;
  EXPECT_NE(h.out.find("balance check: all 5 targets held on 8 runs"), std::string::npos) << h.out;
  fs::remove_all(dir);
}

// A targets file or a table that is not what the check reads is refused with what is wrong,
// never a trace of the script's insides.
TEST(BalanceCheck, ABadTargetsFileOrTableIsRefusedWithAReason) {
  const fs::path dir = TempDir("badcheck");
  fs::create_directories(dir);
  std::ofstream(dir / "runs.csv") << kCheckRuns;
  std::ofstream(dir / "targets.json") << kCheckTargets;
  const std::string good = (dir / "targets.json").string();
  struct Case {
    std::string targets, runs, says;
  };
  const std::string t1 = R"({"targets": [{"id": "a", "title": "t", "rule": "r", "kind": "range", "bot": "kite", )";
  const std::vector<Case> cases = {
      {"{\"targets\": [", "", "not JSON"},
      {"[]", "", "non-empty list \"targets\""},
      {R"({"targets": [{"id": "a", "title": "t", "kind": "range"}]})", "", "no \"rule\""},
      {t1 + R"("measure": "luck", "estimate_within": [0, 1]}]})", "", "\"measure\" must be one of"},
      {t1 + R"("measure": "clear_rate", "estimate_within": [1, 0]}]})", "", "low <= high"},
      {t1 + R"("measure": "clear_rate", "estimate_within": [0, 1e999]}]})", "", "two numbers"},
      {t1 + R"("measure": "clear_rate", "estimate_within": [0, 1], "per": ["luck"]}]})", "", "\"per\" takes"},
      {t1 + R"("measure": "pick_rate", "estimate_within": [0, 1]}]})", "", "read per \"weapon\""},
      {t1 + R"("measure": "fall_before_rate", "estimate_within": [0, 0], "params": "one"}]})", "",
       "\"params\" must be an object of numbers"},
      {R"({"targets": [{"id": "a", "title": "t", "rule": "r", "kind": "band", "bot": "kite", )"
       R"("measure": "clear_rate", "across": "character"}]})", "", "needs \"band\""},
      {"", "seed,character\n1,Ann\n", "missing columns"},
      {"", "seed,character,map,hard,bot,survived_seconds,cleared,level,gold\n1,Ann,Moor,0,kite,long,1,1,1\n",
       "line 2: survived_seconds is not a number"},
      {"", "seed,character,map,hard,bot,survived_seconds,cleared,level,gold\n1,Ann,Moor,0,kite\n", "line 2: 9 columns"},
      {"", "\xff\xfe binary", "not UTF-8"},
  };
  for (const Case& c : cases) {
    std::string targets = good, runs = (dir / "runs.csv").string();
    if (!c.targets.empty()) std::ofstream(targets = (dir / "bad.json").string()) << c.targets;
    if (!c.runs.empty()) std::ofstream(runs = (dir / "bad.csv").string()) << c.runs;
    const auto r = tw::test::RunGame({"balance", "--check", targets, "--from", runs});
    EXPECT_EQ(r.exitCode, 2) << c.says << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << "\n" << r.err;
    EXPECT_EQ(r.err.find("Traceback"), std::string::npos) << r.err;
  }
  // --from reads a table only to check it; without --out there is nothing to write.
  EXPECT_EQ(tw::test::RunGame({"balance", "--from", (dir / "runs.csv").string()}).exitCode, 2);
  const auto noOut = tw::test::RunGame({"balance", "--runs", "1"});
  EXPECT_EQ(noOut.exitCode, 2);
  EXPECT_NE(noOut.err.find("--out DIR is needed"), std::string::npos) << noOut.err;
  fs::remove_all(dir);
}

// A Dask scheduler and its workers on 127.0.0.1, ended with the test.
class LocalCluster {
 public:
  explicit LocalCluster(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir);
    const fs::path file = dir / "scheduler.json";
    scheduler_ = Start("scheduler", {"dask-scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                                     "--scheduler-file", file.string()});
    Within(60, [&] {
      const nlohmann::json j = nlohmann::json::parse(ReadText(file), nullptr, false);
      if (j.is_object() && j.contains("address")) address_ = j["address"].get<std::string>();
      return !address_.empty();
    });
  }
  ~LocalCluster() {
    for (const pid_t pid : workers_) End(pid);
    End(scheduler_);
  }
  LocalCluster(const LocalCluster&) = delete;
  LocalCluster& operator=(const LocalCluster&) = delete;

  /// Starts a worker of one thread, in this process's reach: the runs it plays are its children.
  pid_t AddWorker() {
    const std::string name = "worker" + std::to_string(workers_.size() + 1);
    const pid_t pid = Start(name, {"dask-worker", address_, "--nthreads", "1", "--no-nanny", "--no-dashboard",
                                   "--local-directory", (dir_ / name).string()});
    workers_.push_back(pid);
    return pid;
  }
  /// Waits until `n` workers have joined; false when they have not within a minute.
  bool WaitForWorkers(int n) const {
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command = python + " -c \"from distributed import Client; c = Client('" + address_ +
                                "', timeout=30); c.wait_for_workers(" + std::to_string(n) + ", timeout=60)\" " +
                                "> /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  const std::string& Address() const { return address_; }
  std::string Log(const std::string& name) const { return ReadText(dir_ / (name + ".err")); }

 private:
  pid_t Start(const std::string& name, const std::vector<std::string>& argv) {
    return tw::test::StartProgram(argv, environ, "/dev/null", (dir_ / (name + ".err")).string());
  }
  static void End(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!Within(10, [&] { return ::waitpid(pid, &status, WNOHANG) != 0; })) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }
  fs::path dir_;
  pid_t scheduler_ = 0;
  std::vector<pid_t> workers_;
  std::string address_;
};

// The runs sent to a cluster of two workers come back as the same runs.csv a run on this machine
// writes for the same seeds, row for row, even when a worker is lost in the middle of a run: its
// run is played again by the other.
TEST(BalanceCluster, TwoWorkersWriteTheLocalRowsEvenWhenOneIsLost) {
  const fs::path dir = TempDir("cluster");
  LocalCluster cluster(dir / "cluster");
  ASSERT_FALSE(cluster.Address().empty()) << "no scheduler (python3-distributed, from scripts/install-deps.sh)\n"
                                          << cluster.Log("scheduler");
  const pid_t lost = cluster.AddWorker();
  cluster.AddWorker();
  ASSERT_TRUE(cluster.WaitForWorkers(2)) << cluster.Log("worker1") << cluster.Log("worker2");

  const std::vector<std::string> runs = {"balance", "--runs", "2", "--seed", "11", "--characters", "Priestess,Grandma",
                                         "--maps", "Moor", "--bots", "kite,novice", "--seconds", "90"};
  std::vector<std::string> local = runs;
  local.insert(local.end(), {"--jobs", "2", "--out", (dir / "local").string()});
  const auto home = tw::test::RunGame(local);
  ASSERT_EQ(home.exitCode, 0) << home.err;

  std::vector<std::string> remote = {TW_BINARY};
  remote.insert(remote.end(), runs.begin(), runs.end());
  remote.insert(remote.end(), {"--cluster", cluster.Address(), "--worker-game", TW_BINARY, "--out",
                               (dir / "remote").string()});
  const std::string err = (dir / "remote.err").string();
  const pid_t balance = tw::test::StartProgram(remote, environ, "/dev/null", err);
  ASSERT_NE(balance, 0);
  // The first worker is lost, run and all, while it plays one.
  std::vector<pid_t> playing;
  const bool caught = Within(60, [&] { return !(playing = LiveChildren(lost)).empty(); });
  ::kill(lost, SIGKILL);
  for (const pid_t run : playing) ::kill(run, SIGKILL);
  int status = 0;
  const bool ended = Within(120, [&] { return ::waitpid(balance, &status, WNOHANG) == balance; });
  if (!ended) {
    ::kill(balance, SIGTERM);
    ::waitpid(balance, &status, 0);
  }
  ASSERT_TRUE(ended) << ReadText(err);
  EXPECT_TRUE(caught) << "the first worker played nothing";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(err);
  EXPECT_EQ(ReadText(dir / "remote" / "runs.csv"), ReadText(dir / "local" / "runs.csv")) << ReadText(err);
  EXPECT_NE(ReadText(err).find("left the cluster; its runs are played again by the others"), std::string::npos)
      << ReadText(err);
  EXPECT_NE(ReadText(dir / "remote" / "provenance.json").find(cluster.Address()), std::string::npos);
  fs::remove_all(dir);
}

// A cluster that is not there is said to be so, soon, and nothing is written.
TEST(BalanceCluster, AnAddressWithNoClusterIsReportedNotWaitedOn) {
  const fs::path out = TempDir("nocluster");
  const auto start = std::chrono::steady_clock::now();
  const auto r = tw::test::RunGame({"balance", "--runs", "1", "--characters", "Priestess", "--maps", "Moor", "--bots",
                                    "kite", "--seconds", "2", "--cluster", "tcp://127.0.0.1:9", "--out", out.string()},
                                   {{"TARNWICK_CLUSTER_TIMEOUT", "2"}});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("cannot reach the cluster at tcp://127.0.0.1:9"), std::string::npos) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_FALSE(fs::exists(out / "runs.csv"));
  fs::remove_all(out);
}

int RunReport(const fs::path& csv, const fs::path& out, const fs::path& made = {}) {
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command = python + " " + TW_TOOLS_DIR "/balance_report.py " + csv.string() + " " +
                              out.string() + " " + made.string() + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BalanceReport, APageWithItsPlotsFromATinyTable) {
  const fs::path dir = TempDir("report");
  fs::create_directories(dir);
  {
    std::ofstream csv(dir / "runs.csv");
    csv << "seed,character,map,hard,bot,survived_seconds,cleared,dead,level,level_3min,level_10min,level_20min,"
           "kills,gold,gems_dropped,gems_collected,items_used,relics,evolutions,levelup_times,death_times,"
           "damage_Whip,damage_Dagger\n"
           "1,Priestess,Moor,0,kite,1200.0,1,0,30,9,20,30,5000,300,1500,1200,10,5,1,20.0;40.0;330.0;360.0,,900,100\n"
           "2,Priestess,Moor,0,novice,400.5,0,1,12,6,,,800,40,500,200,1,0,0,30.0;70.0,45.0;400.5,50,0\n"
           "1,Grandma,Moor,1,kite,650.0,0,1,18,8,19,,2500,100,900,600,4,2,0,25.0,600.0;650.0,0,700\n";
  }
  std::ofstream(dir / "provenance.json") << R"({"seeds": [1, 2], "commandLine": "tarnwick balance --runs 2",
                                              "contentHash": "c0ffee"})";
  const int rc = RunReport(dir / "runs.csv", dir, dir / "provenance.json");
  if (rc == 3) GTEST_SKIP() << "matplotlib is not installed";
  ASSERT_EQ(rc, 0);
  const std::string page = ReadText(dir / "report.html");
  for (const char* plot : {"clears.png", "deaths.png", "killers.png", "weapons.png", "levels.png", "levelgaps.png",
                           "gold.png", "survival.png"}) {
    EXPECT_NE(page.find(std::string("src=\"") + plot + "\""), std::string::npos) << plot;
    EXPECT_GT(fs::file_size(dir / plot), 1000U) << plot;
  }
  // Offline: nothing on the page is fetched from elsewhere.
  EXPECT_EQ(page.find("http"), std::string::npos);
  EXPECT_NE(page.find("Grandma"), std::string::npos);
  // The start and the revive: the novice fell at 45 s (before the first minute) and lived 355.5 s
  // more on its revive.
  const size_t start = page.find("The start and the revive");
  ASSERT_NE(start, std::string::npos);
  // Every cell with its n and interval (one run is too few for a median's).
  EXPECT_NE(page.find("<td>novice</td><td>Moor</td><td>1</td><td>45 [too few for an interval] n=1</td>"
                      "<td>100% [21, 100] n=1</td><td>356 [too few for an interval] n=1</td><td>100% [21, 100] n=1</td>",
                      start),
            std::string::npos)
      << page.substr(start);
  // What the page was made from.
  EXPECT_NE(page.find("<th>seeds</th><td><code>1, 2</code>"), std::string::npos);
  EXPECT_NE(page.find("<code>c0ffee</code>"), std::string::npos);
  EXPECT_NE(page.find("<code>tarnwick balance --runs 2</code>"), std::string::npos);
  // The kite's cleared run and Grandma's lost hard run side by side: 100 % and 0 % cleared.
  EXPECT_NE(page.find("<td>kite</td><td>Moor</td><td>Priestess</td><td>1</td><td>100% [21, 100] n=1</td>"),
            std::string::npos);

  // A table without the columns it needs is refused, not drawn half.
  { std::ofstream(dir / "bad.csv") << "seed,character\n1,Priestess\n"; }
  EXPECT_EQ(RunReport(dir / "bad.csv", dir / "bad"), 2);
  fs::remove_all(dir);
}

}  // namespace
