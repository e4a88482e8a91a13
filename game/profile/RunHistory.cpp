#include "game/profile/RunHistory.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Notices.h"
#include "engine/storage/PlayerPrefs.h"

namespace {

// The table exactly as this game makes it; a table of that name in any other shape is not ours.
#define TW_RUNS_COLUMNS                                                                                    \
  "CREATE TABLE runs(id INTEGER PRIMARY KEY, date TEXT NOT NULL, character TEXT NOT NULL, map TEXT NOT NULL, " \
  "hard INTEGER NOT NULL, seconds REAL NOT NULL, level INTEGER NOT NULL, kills INTEGER NOT NULL, "          \
  "gold INTEGER NOT NULL, goldWithBonus INTEGER NOT NULL, cleared INTEGER NOT NULL, dead INTEGER NOT NULL, " \
  "killedBy TEXT NOT NULL, "                                                                                 \
  "daily TEXT NOT NULL, dailyCounts INTEGER NOT NULL, replay TEXT NOT NULL, detail TEXT NOT NULL"
// The columns added since, in order, each as ALTER TABLE ... ADD COLUMN writes it into the schema:
// a table of an older shape of ours gains them in place, its rows read as made without mods.
constexpr const char* kAddedColumns[] = {"mods TEXT NOT NULL DEFAULT ''", "modSet TEXT NOT NULL DEFAULT ''"};
constexpr const char* kCreateRuns = TW_RUNS_COLUMNS ", mods TEXT NOT NULL DEFAULT '', modSet TEXT NOT NULL DEFAULT '')";
// The shapes this game wrote before, oldest first: the first columns, then each added one.
constexpr const char* kCreateRunsBeforeMods = TW_RUNS_COLUMNS ")";
#undef TW_RUNS_COLUMNS
constexpr const char* kScalars =
    "id, date, character, map, hard, seconds, level, kills, gold, goldWithBonus, cleared, dead, killedBy, daily, "
    "dailyCounts, replay, mods, modSet";
// The details follow the scalars.
constexpr int kDetailColumn = 18;
constexpr size_t kMaxModsText = 512;
// A hostile table may hold any number of rows: the figures read at most this many, newest first.
constexpr int kMaxScan = 100000;
constexpr int kMaxCount = 1000000000;
constexpr float kMaxSeconds = 1e7f;
constexpr int kWeaponKinds = 18;
constexpr int kRelicKinds = 13;

// What is wrong with the history now; rebuilt by every read.
std::optional<tw::Notice>& CurrentProblem() {
  static std::optional<tw::Notice> problem;
  return problem;
}

// A table moved aside this session: told until the session ends, whatever reads come after.
std::optional<tw::Notice>& MovedAside() {
  static std::optional<tw::Notice> aside;
  return aside;
}

void SetProblem(std::string term, std::vector<std::string> values = {}) {
  CurrentProblem() = tw::Notice{std::move(term), std::move(values)};
}

sqlite3* Connection() {
  if (!tw::PlayerPrefs::IsOpen()) return nullptr;
  return tw::PlayerPrefs::Store().Connection();
}

bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Quote(const std::string& name) {
  char* q = sqlite3_mprintf("\"%w\"", name.c_str());
  std::string out = q != nullptr ? q : "\"\"";
  sqlite3_free(q);
  return out;
}

// The objects of the schema named "runs" or attached to a table of that name.
struct SchemaObject {
  std::string type, name, sql;
};
std::vector<SchemaObject> RunsObjects(sqlite3* db) {
  std::vector<SchemaObject> out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master WHERE name = 'runs' OR tbl_name = 'runs'", -1,
                         &stmt, nullptr) != SQLITE_OK) {
    return out;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    auto text = [&](int c) {
      const unsigned char* t = sqlite3_column_text(stmt, c);
      return t != nullptr ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    out.push_back({text(0), text(1), text(2)});
  }
  sqlite3_finalize(stmt);
  return out;
}

constexpr int kShapes = static_cast<int>(std::size(kAddedColumns));

// How many of the added columns a table of this game's has (kShapes: the shape written now), or
// -1 when `sql` is no shape this game ever wrote.
int ShapeOf(const std::string& sql) {
  std::string shape(kCreateRunsBeforeMods);
  shape.pop_back();
  for (int k = 0;; ++k) {
    if (sql == shape + ")") return k;
    if (k == kShapes) return -1;
    shape += std::string(", ") + kAddedColumns[k];
  }
}

// Gives a table of an older shape of ours the columns added since, rows and all. False (with the
// problem set, the table as it was) when the file cannot be changed.
bool Upgrade(sqlite3* db, int shape) {
  bool ok = Exec(db, "SAVEPOINT runs_upgrade");
  for (int k = shape; ok && k < kShapes; ++k) ok = Exec(db, std::string("ALTER TABLE runs ADD COLUMN ") + kAddedColumns[k]);
  if (!ok) {
    const std::string why = sqlite3_errmsg(db);
    Exec(db, "ROLLBACK TO runs_upgrade");
    Exec(db, "RELEASE runs_upgrade");
    tw::LogError("RunHistory: the run history table of an older shape cannot be brought up to date (" + why +
                 "); the history is left alone");
    SetProblem("Runs_ProblemUnwritable", {why});
    return false;
  }
  Exec(db, "RELEASE runs_upgrade");
  tw::LogDebug("RunHistory: the run history table was brought up to date (it now names each run's mods)");
  return true;
}

// Makes sure "runs" is this game's table: an older shape of ours is brought up to date in place,
// anything else of that name is moved aside. False (with the problem set) when there is no usable
// table.
bool EnsureTable(sqlite3* db) {
  std::vector<SchemaObject> objects = RunsObjects(db);
  bool ours = false, foreign = false;
  int shape = kShapes;
  for (const SchemaObject& o : objects) {
    if (o.type == "table" && o.name == "runs") {
      shape = ShapeOf(o.sql);
      ours = shape >= 0;
      foreign = foreign || !ours;
    } else if (o.type != "index" || o.sql.empty() == false) {
      // A trigger or view of its own, or an index someone else made: not this game's table.
      foreign = true;
    }
  }
  if (objects.empty()) {
    if (Exec(db, kCreateRuns)) return true;
    const std::string why = sqlite3_errmsg(db);
    tw::LogError("RunHistory: the run history table cannot be made (" + why + ")");
    SetProblem("Runs_ProblemUnwritable", {why});
    return false;
  }
  if (!foreign && shape == kShapes) return true;
  if (!foreign) {
    if (!Upgrade(db, shape)) return false;
    // The schema now reads as the shape written today; if this SQLite wrote it otherwise, the
    // table goes aside below like any other, its rows kept.
    objects = RunsObjects(db);
    const auto table = std::find_if(objects.begin(), objects.end(), [](const SchemaObject& o) { return o.type == "table"; });
    if (table != objects.end() && table->sql == kCreateRuns) return true;
  }

  // Triggers and views hold no data: they go. The table is renamed aside whole.
  const std::string aside =
      "runs_aside_" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
  bool ok = Exec(db, "SAVEPOINT runs_aside");
  bool renamed = false;
  for (const SchemaObject& o : objects) {
    if (!ok) break;
    if (o.type == "trigger") ok = Exec(db, "DROP TRIGGER " + Quote(o.name));
    if (o.type == "view") ok = Exec(db, "DROP VIEW " + Quote(o.name));
  }
  for (const SchemaObject& o : objects) {
    if (!ok) break;
    if (o.type == "table" && o.name == "runs") {
      ok = Exec(db, "ALTER TABLE runs RENAME TO " + Quote(aside));
      renamed = ok;
    }
  }
  ok = ok && Exec(db, kCreateRuns);
  if (!ok) {
    const std::string why = sqlite3_errmsg(db);
    Exec(db, "ROLLBACK TO runs_aside");
    Exec(db, "RELEASE runs_aside");
    tw::LogError("RunHistory: the run history table is not in the shape this game writes and cannot be moved aside (" +
                 why + "); the history is left alone");
    SetProblem("Runs_ProblemUnwritable", {why});
    return false;
  }
  Exec(db, "RELEASE runs_aside");
  tw::LogError("RunHistory: the run history table was not in the shape this game writes; " +
               (renamed ? "it was kept as the table \"" + aside + "\" and " : std::string()) + "a fresh one was made");
  tw::Notice notice = renamed ? tw::Notice{"Runs_ProblemAside", {aside}} : tw::Notice{"Runs_ProblemReplaced", {}};
  tw::Notices::Add(notice);
  MovedAside() = notice;
  return true;
}

// The connection with the table ready, or null with the problem set.
sqlite3* Ready() {
  sqlite3* db = Connection();
  if (db == nullptr) {
    SetProblem("Runs_ProblemNoDatabase");
    return nullptr;
  }
  return EnsureTable(db) ? db : nullptr;
}

bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// A code, an enemy kind or a file name: letters, digits, '_', '-', '.', not starting with '.'.
bool IsName(const std::string& s, bool mayBeEmpty) {
  if (s.empty()) return mayBeEmpty;
  return s.size() <= RunHistory::kMaxName && s.front() != '.' && std::all_of(s.begin(), s.end(), NameChar);
}

bool Digits(const std::string& s, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

bool IsDay(const std::string& s) {
  return s.size() == 10 && Digits(s, 0, 4) && s[4] == '-' && Digits(s, 5, 2) && s[7] == '-' && Digits(s, 8, 2);
}

bool IsStamp(const std::string& s) {
  return s.size() == 20 && IsDay(s.substr(0, 10)) && s[10] == 'T' && Digits(s, 11, 2) && s[13] == ':' &&
         Digits(s, 14, 2) && s[16] == ':' && Digits(s, 17, 2) && s[19] == 'Z';
}

// A mod set as a record names it: printable text, no control characters.
bool IsModsText(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; });
}

bool IsHex(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Column readers: false when the stored value is not of the kind and range this game writes.
bool Int(sqlite3_stmt* s, int c, int64_t min, int64_t max, int64_t& out) {
  if (sqlite3_column_type(s, c) != SQLITE_INTEGER) return false;
  out = sqlite3_column_int64(s, c);
  return out >= min && out <= max;
}

bool Real(sqlite3_stmt* s, int c, float& out) {
  const int type = sqlite3_column_type(s, c);
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
  const double v = sqlite3_column_double(s, c);
  if (!std::isfinite(v) || v < 0 || v > kMaxSeconds) return false;
  out = static_cast<float>(v);
  return true;
}

bool Text(sqlite3_stmt* s, int c, size_t max, std::string& out) {
  if (sqlite3_column_type(s, c) != SQLITE_TEXT) return false;
  const int bytes = sqlite3_column_bytes(s, c);
  if (bytes < 0 || static_cast<size_t>(bytes) > max) return false;
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
  out.assign(t != nullptr ? t : "", static_cast<size_t>(bytes));
  return true;
}

bool ReadScalars(sqlite3_stmt* s, RunRecord& r) {
  int64_t hard = 0, level = 0, kills = 0, gold = 0, bonus = 0, cleared = 0, dead = 0, counts = 0;
  if (!Int(s, 0, 1, INT64_MAX, r.id) || !Text(s, 1, 20, r.date) || !IsStamp(r.date)) return false;
  if (!Text(s, 2, RunHistory::kMaxName, r.character) || !IsName(r.character, false)) return false;
  if (!Text(s, 3, RunHistory::kMaxName, r.map) || !IsName(r.map, false)) return false;
  if (!Int(s, 4, 0, 1, hard) || !Real(s, 5, r.seconds) || !Int(s, 6, 1, kMaxCount, level)) return false;
  if (!Int(s, 7, 0, kMaxCount, kills) || !Int(s, 8, 0, INT32_MAX, gold) || !Int(s, 9, 0, INT32_MAX, bonus)) return false;
  if (!Int(s, 10, 0, 1, cleared) || !Int(s, 11, 0, 1, dead)) return false;
  if (!Text(s, 12, RunHistory::kMaxName, r.killedBy) || !IsName(r.killedBy, true)) return false;
  if (!Text(s, 13, 10, r.daily) || (!r.daily.empty() && !IsDay(r.daily)) || !Int(s, 14, 0, 1, counts)) return false;
  if (!Text(s, 15, RunHistory::kMaxName, r.replay) || !IsName(r.replay, true)) return false;
  if (!Text(s, 16, kMaxModsText, r.mods) || !IsModsText(r.mods)) return false;
  if (!Text(s, 17, 64, r.modSet) || !IsHex(r.modSet)) return false;
  r.hard = hard == 1;
  r.level = static_cast<int>(level);
  r.kills = static_cast<int>(kills);
  r.gold = static_cast<int>(gold);
  r.goldWithBonus = static_cast<int>(bonus);
  r.cleared = cleared == 1;
  r.dead = dead == 1;
  r.dailyCounts = counts == 1;
  return true;
}

// JSON readers of the details, as strict as the columns.
bool JsonInt(const nlohmann::json& j, const char* key, int min, int max, int& out) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  const int64_t v = it->get<int64_t>();
  if (v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}

bool JsonFloat(const nlohmann::json& j, float& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  if (!std::isfinite(v) || v < 0 || v > 1e30) return false;
  out = static_cast<float>(v);
  return true;
}

bool JsonBool(const nlohmann::json& j, const char* key, bool& out) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

bool ReadDetail(const std::string& text, RunRecord& r) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  auto array = [&](const char* key) -> const nlohmann::json* {
    const auto it = j.find(key);
    return it != j.end() && it->is_array() && it->size() <= RunHistory::kMaxSeries ? &*it : nullptr;
  };
  const nlohmann::json* weapons = array("weapons");
  const nlohmann::json* relics = array("relics");
  const nlohmann::json* levelUps = array("levelUps");
  const nlohmann::json* kills = array("killsPerMinute");
  const nlohmann::json* damage = array("damage");
  if (!weapons || !relics || !levelUps || !kills || !damage) return false;
  for (const auto& w : *weapons) {
    RunRecord::Weapon out;
    if (!w.is_object() || !JsonInt(w, "kind", 0, kWeaponKinds - 1, out.kind) || !JsonBool(w, "ult", out.ult) ||
        !JsonInt(w, "level", 0, 1000, out.level) || !w.contains("damage") || !JsonFloat(w["damage"], out.damage)) {
      return false;
    }
    r.weapons.push_back(out);
  }
  for (const auto& x : *relics) {
    RunRecord::Relic out;
    if (!x.is_object() || !JsonInt(x, "kind", 0, kRelicKinds - 1, out.kind) || !JsonInt(x, "level", 0, 1000, out.level)) {
      return false;
    }
    r.relics.push_back(out);
  }
  float last = 0;
  for (const auto& t : *levelUps) {
    float v = 0;
    if (!JsonFloat(t, v) || v < last || v > kMaxSeconds) return false;
    last = v;
    r.levelUps.push_back(v);
  }
  for (const auto& k : *kills) {
    if (!k.is_number_integer() || k.get<int64_t>() < 0 || k.get<int64_t>() > kMaxCount) return false;
    r.killsPerMinute.push_back(static_cast<int>(k.get<int64_t>()));
  }
  for (const auto& d : *damage) {
    RunRecord::Damage out;
    if (!d.is_object() || !JsonInt(d, "kind", 0, kWeaponKinds - 1, out.kind) || !JsonBool(d, "ult", out.ult)) return false;
    const auto it = d.find("perMinute");
    if (it == d.end() || !it->is_array() || it->size() > RunHistory::kMaxSeries) return false;
    for (const auto& v : *it) {
      float f = 0;
      if (!JsonFloat(v, f)) return false;
      out.perMinute.push_back(f);
    }
    r.damage.push_back(std::move(out));
  }
  return true;
}

std::string DetailText(const RunRecord& r) {
  nlohmann::json j = nlohmann::json::object();
  nlohmann::json weapons = nlohmann::json::array();
  for (const auto& w : r.weapons) {
    weapons.push_back({{"kind", w.kind}, {"ult", w.ult}, {"level", w.level}, {"damage", w.damage}});
  }
  nlohmann::json relics = nlohmann::json::array();
  for (const auto& x : r.relics) relics.push_back({{"kind", x.kind}, {"level", x.level}});
  nlohmann::json damage = nlohmann::json::array();
  for (const auto& d : r.damage) damage.push_back({{"kind", d.kind}, {"ult", d.ult}, {"perMinute", d.perMinute}});
  j["weapons"] = std::move(weapons);
  j["relics"] = std::move(relics);
  j["levelUps"] = r.levelUps;
  j["killsPerMinute"] = r.killsPerMinute;
  j["damage"] = std::move(damage);
  return j.dump();
}

// Reads rows of `sql` (its first columns are kScalars, then the details when `detail`), at most
// `limit`; rows that do not read are counted in `skipped`.
std::vector<RunRecord> Query(const std::string& sql, bool detail, int limit, int64_t bind, int& skipped) {
  std::vector<RunRecord> out;
  sqlite3* db = Ready();
  if (db == nullptr) return out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    tw::LogError(std::string("RunHistory: the run history cannot be read (") + sqlite3_errmsg(db) + ")");
    SetProblem("Runs_ProblemUnreadable", {sqlite3_errmsg(db)});
    return out;
  }
  sqlite3_bind_int64(stmt, 1, bind);
  int rc = SQLITE_OK;
  while (static_cast<int>(out.size()) < limit && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    RunRecord r;
    bool ok = ReadScalars(stmt, r);
    if (ok && detail) {
      std::string text;
      ok = Text(stmt, kDetailColumn, RunHistory::kMaxDetail, text) && ReadDetail(text, r);
    }
    if (ok) {
      out.push_back(std::move(r));
    } else {
      ++skipped;
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    tw::LogError(std::string("RunHistory: the run history cannot be read whole (") + sqlite3_errmsg(db) + ")");
    SetProblem("Runs_ProblemUnreadable", {sqlite3_errmsg(db)});
  }
  sqlite3_finalize(stmt);
  return out;
}

// Starts a read: the problem is what this read finds.
void BeginRead() { CurrentProblem().reset(); }

void EndRead(int skipped) {
  if (skipped == 0 || CurrentProblem()) return;
  tw::LogError("RunHistory: " + std::to_string(skipped) + " damaged run records are left out");
  SetProblem("Runs_ProblemSkipped", {std::to_string(skipped)});
}

std::vector<RunRecord> Scan(const std::string& where, int& skipped) {
  return Query(std::string("SELECT ") + kScalars + " FROM runs " + where + " ORDER BY id DESC LIMIT ?1", false, kMaxScan,
               kMaxScan, skipped);
}

}  // namespace

bool RunHistory::Add(const RunRecord& record) {
  // Names are written as the history reads them back: a character the reader would refuse is
  // made readable rather than lost with its run.
  RunRecord r = record;
  for (std::string* name : {&r.character, &r.map, &r.killedBy, &r.replay}) {
    if (name->size() > kMaxName) name->resize(kMaxName);
    for (char& c : *name) {
      if (!NameChar(c)) c = '_';
    }
    if (!name->empty() && name->front() == '.') name->front() = '_';
  }
  // A mod set the reader would refuse is written without its odd characters, never dropped.
  if (r.mods.size() > kMaxModsText) r.mods.resize(kMaxModsText);
  for (char& c : r.mods) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  if (r.modSet.size() > 64 || !IsHex(r.modSet)) r.modSet.clear();
  if (r.character.empty()) r.character = "_";
  if (r.map.empty()) r.map = "_";
  if (!IsStamp(r.date)) r.date = Now();
  if (!r.daily.empty() && !IsDay(r.daily)) r.daily.clear();
  sqlite3* db = Ready();
  if (db == nullptr) {
    tw::LogError("RunHistory: the run could not be added to the history (no usable history table)");
    return false;
  }
  // The run's own savepoint: a record that cannot be written never takes the booking with it.
  if (!Exec(db, "SAVEPOINT run_record")) {
    tw::LogError(std::string("RunHistory: the run could not be added to the history (") + sqlite3_errmsg(db) + ")");
    return false;
  }
  sqlite3_stmt* stmt = nullptr;
  const std::string detail = DetailText(r);
  int rc = sqlite3_prepare_v2(db,
                              "INSERT INTO runs(date, character, map, hard, seconds, level, kills, gold, goldWithBonus, "
                              "cleared, dead, killedBy, daily, dailyCounts, replay, detail, mods, modSet) "
                              "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)",
                              -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    auto text = [&](int i, const std::string& s) { sqlite3_bind_text(stmt, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT); };
    text(1, r.date);
    text(2, r.character);
    text(3, r.map);
    sqlite3_bind_int(stmt, 4, r.hard ? 1 : 0);
    sqlite3_bind_double(stmt, 5, std::isfinite(r.seconds) ? std::clamp(static_cast<double>(r.seconds), 0.0, 1e7) : 0.0);
    sqlite3_bind_int(stmt, 6, std::max(1, r.level));
    sqlite3_bind_int(stmt, 7, std::max(0, r.kills));
    sqlite3_bind_int(stmt, 8, std::max(0, r.gold));
    sqlite3_bind_int(stmt, 9, std::max(0, r.goldWithBonus));
    sqlite3_bind_int(stmt, 10, r.cleared ? 1 : 0);
    sqlite3_bind_int(stmt, 11, r.dead && !r.cleared ? 1 : 0);
    text(12, r.killedBy);
    text(13, r.daily);
    sqlite3_bind_int(stmt, 14, r.dailyCounts ? 1 : 0);
    text(15, r.replay);
    text(16, detail);
    text(17, r.mods);
    text(18, r.modSet);
    rc = sqlite3_step(stmt);
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    const std::string why = sqlite3_errmsg(db);
    Exec(db, "ROLLBACK TO run_record");
    Exec(db, "RELEASE run_record");
    tw::LogError("RunHistory: the run could not be added to the history (" + why + "); the rest of the profile is kept");
    tw::Notices::Add({"Runs_ProblemUnwritable", {why}});
    return false;
  }
  if (!Exec(db, "RELEASE run_record")) {
    tw::LogError(std::string("RunHistory: the run could not be added to the history (") + sqlite3_errmsg(db) + ")");
    return false;
  }
  return true;
}

std::vector<RunRecord> RunHistory::Recent(size_t limit) {
  BeginRead();
  int skipped = 0;
  const int n = static_cast<int>(std::min<size_t>(limit, kMaxScan));
  std::vector<RunRecord> out =
      Query(std::string("SELECT ") + kScalars + ", detail FROM runs ORDER BY id DESC LIMIT ?1", true, n, n, skipped);
  EndRead(skipped);
  return out;
}

std::optional<RunRecord> RunHistory::Find(int64_t id) {
  int skipped = 0;
  std::vector<RunRecord> out =
      Query(std::string("SELECT ") + kScalars + ", detail FROM runs WHERE id = ?1", true, 1, id, skipped);
  if (out.empty()) return std::nullopt;
  return std::move(out.front());
}

bool RunHistory::Better(bool clearedA, float secondsA, int killsA, bool clearedB, float secondsB, int killsB) {
  return std::tuple(clearedA, secondsA, killsA) > std::tuple(clearedB, secondsB, killsB);
}

bool RunHistory::Better(const RunRecord& a, const RunRecord& b) {
  return Better(a.cleared, a.seconds, a.kills, b.cleared, b.seconds, b.kills);
}

std::vector<RunHistory::Best> RunHistory::BestTimes() {
  BeginRead();
  int skipped = 0;
  std::map<std::tuple<std::string, std::string, bool>, Best> best;
  for (const RunRecord& r : Scan("", skipped)) {
    Best& b = best[{r.character, r.map, r.hard}];
    ++b.runs;
    if (b.runs == 1 || Better(r.cleared, r.seconds, r.kills, b.cleared, b.seconds, b.kills)) {
      const int runs = b.runs;
      b = {r.character, r.map, r.hard, r.seconds, r.cleared, r.kills, r.level, runs};
    }
  }
  EndRead(skipped);
  std::vector<Best> out;
  for (auto& [key, b] : best) out.push_back(b);
  return out;
}

RunHistory::Lifetime RunHistory::Totals() {
  BeginRead();
  int skipped = 0;
  Lifetime t;
  for (const RunRecord& r : Scan("", skipped)) {
    ++t.runs;
    t.cleared += r.cleared ? 1 : 0;
    t.seconds += r.seconds;
    t.kills += r.kills;
    t.gold += r.goldWithBonus;
    t.bestLevel = std::max(t.bestLevel, r.level);
    t.longest = std::max(t.longest, r.seconds);
  }
  EndRead(skipped);
  return t;
}

std::vector<RunHistory::Day> RunHistory::DailyDays(size_t limit) {
  BeginRead();
  int skipped = 0;
  std::vector<Day> days;
  for (RunRecord& r : Scan("WHERE daily != ''", skipped)) {
    auto it = std::find_if(days.begin(), days.end(), [&](const Day& d) { return d.date == r.daily; });
    if (it == days.end()) {
      if (days.size() >= limit) continue;
      days.push_back({r.daily, std::nullopt, r, 0});
      it = days.end() - 1;
    }
    ++it->attempts;
    if (Better(r, it->best)) it->best = r;
    if (r.dailyCounts) it->counted = r;
  }
  EndRead(skipped);
  std::sort(days.begin(), days.end(), [](const Day& a, const Day& b) { return a.date > b.date; });
  return days;
}

std::string RunHistory::Problem() {
  const std::optional<tw::Notice>& p = CurrentProblem() ? CurrentProblem() : MovedAside();
  return p ? p->Text() : std::string();
}

std::string RunHistory::Now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char out[96];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
  return out;
}
