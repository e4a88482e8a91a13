/*
 * Gathers the run history into one JSON object and formats that object as text. RunsReport queries
 * RunHistory for the runs, best times, totals and daily days, with Run and Result turning records
 * into JSON. RunsReportText reads only the JSON, so the field names and types written in the first
 * half are a contract with the second: a key renamed or retyped on one side must change on the
 * other.
 */
#include "game/RunsReport.h"

#include <cstdio>

#include "game/profile/GameKinds.h"
#include "game/profile/RunHistory.h"
#include "game/relics/Relic.h"
#include "game/screens/RunsScreen.h"

namespace {

// Casts the stored integer back to the enum and leaves the JSON form to the conversion that
// applies to WeaponKind.
nlohmann::json WeaponName(int kind) { return static_cast<WeaponKind>(kind); }

// The full form of a run. "replay" is what the record says, while "replayPresent" is looked up
// when the report is made, so a run can name a replay that is gone.
nlohmann::json Run(const RunRecord& r) {
  nlohmann::json j = {{"id", r.id},
                      {"date", r.date},
                      {"character", r.character},
                      {"map", r.map},
                      {"hard", r.hard},
                      {"seconds", r.seconds},
                      {"level", r.level},
                      {"kills", r.kills},
                      {"gold", r.gold},
                      {"goldWithBonus", r.goldWithBonus},
                      {"cleared", r.cleared},
                      {"dead", r.dead},
                      {"killedBy", r.killedBy},
                      {"daily", r.daily},
                      {"dailyCounts", r.dailyCounts},
                      {"replay", r.replay},
                      {"mods", r.mods},
                      {"modSet", r.modSet},
                      {"replayPresent", RunsScreen::ReplayFile(r).has_value()}};
  nlohmann::json weapons = nlohmann::json::array();
  for (const auto& w : r.weapons) {
    weapons.push_back({{"weapon", WeaponName(w.kind)}, {"ult", w.ult}, {"level", w.level}, {"damage", w.damage}});
  }
  nlohmann::json relics = nlohmann::json::array();
  for (const auto& x : r.relics) relics.push_back({{"relic", RelicKindName(static_cast<RelicKind>(x.kind))}, {"level", x.level}});
  nlohmann::json damage = nlohmann::json::array();
  for (const auto& d : r.damage) damage.push_back({{"weapon", WeaponName(d.kind)}, {"ult", d.ult}, {"perMinute", d.perMinute}});
  j["weapons"] = std::move(weapons);
  j["relics"] = std::move(relics);
  j["levelUpTimes"] = r.levelUps;
  j["killsPerMinute"] = r.killsPerMinute;
  j["damagePerMinute"] = std::move(damage);
  return j;
}

// The short form of a run, used inside a daily day, which carries the date itself.
nlohmann::json Result(const RunRecord& r) {
  return {{"id", r.id}, {"seconds", r.seconds}, {"cleared", r.cleared}, {"level", r.level}, {"kills", r.kills}};
}

// Minutes and seconds with the fraction dropped and no hours: 3725.9 gives "62:05". Zero and
// negative times give "00:00", and the minutes grow past two digits when they need to.
std::string Clock(double seconds) {
  const long s = seconds > 0 ? static_cast<long>(seconds) : 0;
  char out[32];
  std::snprintf(out, sizeof out, "%02ld:%02ld", s / 60, s % 60);
  return out;
}

}  // namespace

nlohmann::json RunsReport() {
  nlohmann::json out = nlohmann::json::object();
  nlohmann::json runs = nlohmann::json::array();
  // The list is bounded by this count, whereas the best times and totals come from their own
  // queries and are not added up from these runs.
  for (const RunRecord& r : RunHistory::Recent(RunsScreen::kListed * 20)) runs.push_back(Run(r));
  // Asked here and again after the other queries: the first problem found is kept, and one that
  // appears only later is still reported.
  std::string problem = RunHistory::Problem();
  nlohmann::json best = nlohmann::json::array();
  for (const RunHistory::Best& b : RunHistory::BestTimes()) {
    best.push_back({{"character", b.character}, {"map", b.map}, {"hard", b.hard}, {"seconds", b.seconds},
                    {"cleared", b.cleared}, {"kills", b.kills}, {"level", b.level}, {"runs", b.runs}});
  }
  const RunHistory::Lifetime t = RunHistory::Totals();
  nlohmann::json days = nlohmann::json::array();
  for (const RunHistory::Day& d : RunHistory::DailyDays(366)) {
    // "counted" is null on a day without a counted attempt, and the text form tests for that. The
    // explicit json(nullptr) gives both branches of the conditional the same type.
    days.push_back({{"date", d.date},
                    {"attempts", d.attempts},
                    {"counted", d.counted ? Result(*d.counted) : nlohmann::json(nullptr)},
                    {"best", Result(d.best)}});
  }
  if (problem.empty()) problem = RunHistory::Problem();
  out["runs"] = std::move(runs);
  out["best"] = std::move(best);
  out["lifetime"] = {{"runs", t.runs},   {"cleared", t.cleared}, {"seconds", t.seconds}, {"kills", t.kills},
                     {"gold", t.gold},   {"bestLevel", t.bestLevel}, {"longest", t.longest}};
  out["daily"] = std::move(days);
  out["problem"] = problem;
  return out;
}

// Expects an object shaped like the one RunsReport returns: apart from "problem", keys are read
// without a fallback, and operator[] on a const object requires the key to exist.
std::string RunsReportText(const nlohmann::json& report) {
  std::string out;
  char line[512];
  if (const std::string problem = report.value("problem", ""); !problem.empty()) out += "problem: " + problem + "\n";
  out += "runs (newest first):\n";
  if (report["runs"].empty()) out += "  none yet\n";
  for (const auto& r : report["runs"]) {
    // The order decides: a cleared run is "cleared" even if `dead` is set, one neither cleared nor
    // dead is "stopped", and a death without a recorded killer is "lost".
    const std::string end = r["cleared"].get<bool>() ? "cleared"
                            : !r["dead"].get<bool>()  ? "stopped"
                            : r["killedBy"].get<std::string>().empty() ? "lost"
                                                                       : "killed by " + r["killedBy"].get<std::string>();
    std::string daily;
    if (!r["daily"].get<std::string>().empty()) {
      daily = " daily " + r["daily"].get<std::string>() + (r["dailyCounts"].get<bool>() ? "" : " (practice)");
    }
    // The strings built inside the arguments live until the call ends, so their c_str() pointers
    // hold while snprintf copies them. The widths pad short names and do not cut long ones. The
    // last argument is empty without a replay, and otherwise names it or says it is gone.
    std::snprintf(line, sizeof line, "  #%lld %s %-15s %-8s%s %s level %d, %d kills, %d gold (%d with bonus), %s%s%s\n",
                  r["id"].get<long long>(), r["date"].get<std::string>().c_str(), r["character"].get<std::string>().c_str(),
                  r["map"].get<std::string>().c_str(), r["hard"].get<bool>() ? " hard" : "",
                  Clock(r["seconds"].get<double>()).c_str(), r["level"].get<int>(), r["kills"].get<int>(),
                  r["gold"].get<int>(), r["goldWithBonus"].get<int>(), end.c_str(), daily.c_str(),
                  r["replay"].get<std::string>().empty() ? ""
                  : r["replayPresent"].get<bool>()       ? (", replay " + r["replay"].get<std::string>()).c_str()
                                                         : ", replay gone");
    out += line;
    // The mod set can be longer than the line's buffer: it follows it.
    if (const std::string set = r["mods"].get<std::string>(); !set.empty()) {
      // Takes off the line's newline so that the mods continue the same line, then ends it again.
      out.pop_back();
      out += ", mods " + set + "\n";
    }
  }
  out += "best per character and map:\n";
  for (const auto& b : report["best"]) {
    std::snprintf(line, sizeof line, "  %-15s %-8s%s %s%s, level %d, %d kills (%d run%s)\n",
                  b["character"].get<std::string>().c_str(), b["map"].get<std::string>().c_str(),
                  b["hard"].get<bool>() ? " hard" : "", Clock(b["seconds"].get<double>()).c_str(),
                  b["cleared"].get<bool>() ? " cleared" : "", b["level"].get<int>(), b["kills"].get<int>(), b["runs"].get<int>(),
                  b["runs"].get<int>() == 1 ? "" : "s");
    out += line;
  }
  const auto& t = report["lifetime"];
  // Kills and gold are read and printed as long long, unlike the int figures of a single run. Ten
  // hours played shows as "600:00".
  std::snprintf(line, sizeof line, "lifetime: %d run%s, %d cleared, %s played, %lld kills, %lld gold, best level %d\n",
                t["runs"].get<int>(), t["runs"].get<int>() == 1 ? "" : "s", t["cleared"].get<int>(), Clock(t["seconds"].get<double>()).c_str(),
                t["kills"].get<long long>(), t["gold"].get<long long>(), t["bestLevel"].get<int>());
  out += line;
  for (const auto& d : report["daily"]) {
    const auto& c = d["counted"];
    // The best time is printed even when no attempt counted, so a day of practice alone still
    // shows a result.
    std::snprintf(line, sizeof line, "daily %s: %s, best %s (%d attempts)\n", d["date"].get<std::string>().c_str(),
                  c.is_null() ? "no counted attempt" : ("counted " + Clock(c["seconds"].get<double>())).c_str(),
                  Clock(d["best"]["seconds"].get<double>()).c_str(), d["attempts"].get<int>());
    out += line;
  }
  return out;
}
