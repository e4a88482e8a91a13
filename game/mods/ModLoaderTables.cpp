// A mod's tables: data/NAME.csv. Stage schedules replace ours whole or add new ones; the
// "Characters" and "Maps" tables replace our rows of the same code and add rows of new codes;
// "MapStages" tells what a new map plays (its stage template and thumbnail). Cells are plain: no
// quotes, no backslashes, so every row means exactly what it shows.
#include <charconv>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Compat.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Template.h"
#include "game/enemies/EnemySpawner.h"
#include "game/mods/ModLoad.h"
#include "game/mods/ModLoader.h"
#include "game/profile/CSVReader.h"

namespace mods {

namespace {

namespace fs = std::filesystem;

// Rows that come from ReadTable have exactly as many cells as the header, which lets RowProblem
// and LoadKeyed index cells by header position without a check. The line number counts from 1 and
// is used in messages.
struct Table {
  std::vector<std::string> header;
  struct Row {
    int line = 0;
    std::vector<std::string> cells;
  };
  std::vector<Row> rows;

  int Column(std::string_view name) const {
    for (size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return static_cast<int>(i);
    }
    return -1;
  }
  // A column that is not there and a cell left blank both give an empty string. Callers that must
  // tell them apart ask Column first, as ReadMapStages does.
  std::string Cell(const Row& r, std::string_view name) const {
    const int c = Column(name);
    return c >= 0 && static_cast<size_t>(c) < r.cells.size() ? r.cells[static_cast<size_t>(c)] : std::string();
  }
};

// Cuts at each comma and trims spaces and tabs: "a, b,," gives "a", "b", "" and "". The result has
// at least one cell, even for an empty line, so LoadKeyed may read element 0 unchecked.
std::vector<std::string> Split(std::string_view line) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    std::string cell(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t')) cell.pop_back();
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t')) cell.erase(0, 1);
    cells.push_back(std::move(cell));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return cells;
}

// The lines of a text, without their breaks; a byte order mark at the start is dropped.
std::vector<std::string_view> Lines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  size_t start = 0;
  // The test is <= so that a text ending in a line break yields one last empty line, and an empty
  // text a single empty line. The views point into the caller's text, which must outlive them.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

// Reads a mod's table with the plain-cell rules; nothing (refused) when it cannot be taken.
std::optional<Table> ReadTable(ModLoad& load, const ModFile& f, const std::string& text) {
  const std::vector<std::string_view> lines = Lines(text);
  // The extra one is for the header. The count is of lines, blank ones included.
  if (lines.size() > ModLimits::kMaxRows + 1) {
    load.Refuse(f.relative, "", "more than " + std::to_string(ModLimits::kMaxRows) + " rows");
    return std::nullopt;
  }
  Table t;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string row = "row " + std::to_string(i + 1);
    // A bad character in the header costs the whole table, because without column names no cell
    // has a meaning. In a later line it costs just that row.
    if (line.find_first_of("\"\\") != std::string_view::npos || line.find('\0') != std::string_view::npos) {
      if (i == 0) {
        load.Refuse(f.relative, row, "a header cell holds a quote, a backslash or a zero byte");
        return std::nullopt;
      }
      load.Refuse(f.relative, row, "a cell holds a quote, a backslash or a zero byte; the row is skipped");
      continue;
    }
    if (i == 0) {
      t.header = Split(line);
      if (t.header.size() > ModLimits::kMaxColumns) {
        load.Refuse(f.relative, row, "more than " + std::to_string(ModLimits::kMaxColumns) + " columns");
        return std::nullopt;
      }
      std::set<std::string> seen;
      for (const std::string& h : t.header) {
        if (!PlainName(h, true) || !seen.insert(h).second) {
          load.Refuse(f.relative, row + ", column " + tw::LogQuoted(h), "a column name is plain and used once");
          return std::nullopt;
        }
      }
      continue;
    }
    // Blank lines are skipped without a message, but i still counts them, so the row numbers in
    // refusals match the lines a text editor shows.
    if (line.empty()) continue;
    std::vector<std::string> cells = Split(line);
    if (cells.size() > t.header.size()) {
      load.Refuse(f.relative, row, "more cells than the header has columns; the row is skipped");
      continue;
    }
    bool tooLong = false;
    for (const std::string& c : cells) tooLong = tooLong || c.size() > ModLimits::kMaxCellBytes;
    if (tooLong) {
      load.Refuse(f.relative, row, "a cell is longer than " + std::to_string(ModLimits::kMaxCellBytes) + " bytes; the row is skipped");
      continue;
    }
    // A short row is filled up with empty cells: under four columns, "A,B" becomes "A", "B", ""
    // and "". Surplus cells were refused above, so this never cuts anything off.
    cells.resize(t.header.size());
    t.rows.push_back({static_cast<int>(i + 1), std::move(cells)});
  }
  if (t.header.empty() || (t.header.size() == 1 && t.header[0].empty())) {
    load.Refuse(f.relative, "", "no header row");
    return std::nullopt;
  }
  return t;
}

// Puts back together what Split took apart. Nothing is quoted, so a cell must not contain a comma;
// cells made by Split cannot.
std::string Join(const std::vector<std::string>& cells) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + cells[i];
  return out;
}

// The characters written are not zero-terminated, so the string is built from the returned end
// pointer.
std::string FloatText(float v) {
  char buffer[32];
  const auto [end, ec] = tw::FloatToChars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The columns may stand in any order and others may be present; LoadSchedule writes out just these
// five.
bool IsSchedule(const Table& t) {
  for (const char* c : {"Time", "Name", "Number", "Kind", "IsBoss"}) {
    if (t.Column(c) < 0) return false;
  }
  return true;
}

// A stage schedule: the rows the game's schedule reader takes, the others refused with its reasons.
void LoadSchedule(ModLoad& load, const ModFile& f, const std::string& name, const std::string& text) {
  std::vector<SpawnData> rows;
  {
    // The inner block ends the capture as soon as its errors have been handed over, so nothing
    // logged later is mistaken for a problem of this schedule.
    tw::LogCapture capture;
    rows = EnemySpawner::ParseSchedule(text, f.relative, [](std::string_view enemy) { return tw::Templates::Exists(enemy); });
    load.RefuseLogged(f.relative, capture.Errors(), "schedule " + f.relative);
  }
  // Returning before SetOverlay leaves a schedule of the same name from the game or an earlier mod
  // in force.
  if (rows.empty()) {
    load.Refuse(f.relative, "", "no row of the schedule can be used; the table is skipped");
    return;
  }
  // The table is written anew from the parsed rows instead of passing on the mod's text, so
  // refused rows and extra columns never reach the overlay. A boss row at 12.5 seconds becomes,
  // for example, "12.5,NAME,3,Across,1".
  std::string out = "Time,Name,Number,Kind,IsBoss\n";
  for (const SpawnData& d : rows) {
    out += FloatText(d.time) + "," + d.name + "," + std::to_string(d.number) + "," +
           (d.kind == SpawnData::Destination::Across ? "Across" : "Player") + "," + (d.isBoss ? "1" : "0") + "\n";
  }
  // Asked before SetOverlay, because afterwards the name would be found in either case and a new
  // table would look like a replaced one.
  const bool had = tw::Resources::LoadText(name).has_value();
  tw::Resources::SetOverlay(name, out);
  load.Change(ModChange::Kind::Table, name, had);
  load.Took(f, text, true);
}

// Checks one row's cells against the kind of column they fill: the code, the name, the price, a
// modifier. The first problem, as {column, reason}.
std::pair<std::string, std::string> RowProblem(const Table& t, const Table::Row& r) {
  // The order of the tests matters. "Code" is checked even when blank, a blank "Name" passes, and
  // other blank cells mean that the mod does not set that value. Columns that are none of the
  // three named ones are taken as modifiers.
  for (size_t c = 0; c < t.header.size(); ++c) {
    const std::string& column = t.header[c];
    const std::string& cell = r.cells[c];
    if (column == "Code") {
      if (!PlainName(cell) || cell.size() > 32) return {column, "a code is letters, digits and '_' (at most 32)"};
    } else if (column == "Name") {
      if (!cell.empty() && !PlainName(cell, true)) return {column, "a name is letters, digits, spaces, '-' and '_'"};
    } else if (cell.empty()) {
      continue;
    } else if (column == "Price") {
      const std::optional<int32_t> v = CSVReader::ParseInt(cell);
      if (!v || *v < 0 || *v > 10000000) return {column, tw::LogQuoted(cell) + " is no price (a whole number from 0 to 10000000)"};
    } else {
      const std::optional<float> v = CSVReader::ParseFloat(cell);
      if (!v || *v < -10 || *v > 10) return {column, tw::LogQuoted(cell) + " is no modifier (a number from -10 to 10)"};
    }
  }
  return {};
}

// What a new map plays. The schedule is not a column of the mod's table; it is read out of the
// stage template's TableStage component.
struct MapStage {
  std::string stage;
  std::string schedule;
  std::string thumbnail;
};

// The "MapStages" rows of the mod by map code, each checked: a stage template of the mod whose
// schedule loads, and a thumbnail sprite.
std::map<std::string, MapStage> ReadMapStages(ModLoad& load) {
  std::map<std::string, MapStage> out;
  const ModFile* f = load.Find("data/MapStages.csv");
  // A mod without this file is no error here. The map comes back empty, and LoadKeyed then refuses
  // rows for new maps while rows for existing ones still work.
  if (f == nullptr) return out;
  if (f->size > ModLimits::kMaxTextBytes) {
    load.Refuse(f->relative, "", "larger than " + std::to_string(ModLimits::kMaxTextBytes) + " bytes");
    return out;
  }
  const std::optional<std::string> text = load.Read(*f);
  if (!text) return out;
  const std::optional<Table> t = ReadTable(load, *f, *text);
  if (!t) return out;
  for (const char* c : {"Code", "Stage", "Thumbnail"}) {
    if (t->Column(c) < 0) {
      load.Refuse(f->relative, std::string("column ") + c, "missing");
      return out;
    }
  }
  for (const Table::Row& r : t->rows) {
    const std::string row = "row " + std::to_string(r.line);
    const std::string code = t->Cell(r, "Code"), stage = t->Cell(r, "Stage"), thumbnail = t->Cell(r, "Thumbnail");
    // Besides keeping maps to the mod's own stages, this guards the lookup below, where the result
    // of Templates::Find is used without a null test.
    const bool ours = std::find(load.stageTemplates.begin(), load.stageTemplates.end(), stage) != load.stageTemplates.end();
    std::string schedule;
    if (ours) {
      for (const auto& c : tw::Templates::Find(stage)->json.value("components", nlohmann::json::array())) {
        // Should a template hold several TableStage components, the last one decides the schedule.
        // With none it stays empty and the row is refused further down.
        if (c.is_object() && c.value("type", std::string()) == "TableStage") schedule = c.value("schedule", std::string());
      }
    }
    if (!PlainName(code)) {
      load.Refuse(f->relative, row + ", column \"Code\"", "a code is letters, digits and '_'");
    } else if (!ours) {
      load.Refuse(f->relative, row + ", column \"Stage\"", "names no stage template of this mod: " + tw::LogQuoted(stage));
    } else if (schedule.empty() || !tw::Resources::LoadText(schedule)) {
      load.Refuse(f->relative, row + ", column \"Stage\"", "its stage plays a schedule that does not exist: " + tw::LogQuoted(schedule));
    } else if (tw::Sprites::Find(thumbnail) == nullptr) {
      load.Refuse(f->relative, row + ", column \"Thumbnail\"", "names a sprite that does not exist: " + tw::LogQuoted(thumbnail));
    } else {
      // When a code appears twice, the later valid row overwrites the earlier one, the opposite of
      // LoadKeyed, where the first row wins.
      out[code] = {stage, schedule, thumbnail};
    }
  }
  load.Took(*f, *text, true);
  return out;
}

// "Characters" or "Maps": rows merged into the table as the game (and the mods before) left it.
void LoadKeyed(ModLoad& load, const ModFile& f, const std::string& name, const std::string& text) {
  const std::optional<Table> t = ReadTable(load, f, text);
  if (!t) return;
  const std::optional<std::string> baseText = tw::Resources::LoadText(name);
  if (!baseText) {
    load.Refuse(f.relative, "", "the game has no table " + tw::LogQuoted(name) + " to add to");
    return;
  }
  // The effective table, line by line: header first, then one line per row, its code first.
  std::vector<std::string> lines;
  // The lines are copied into strings because rows are rewritten and appended below. Blank lines
  // are dropped, so index 0 is the header and the rest are rows.
  for (std::string_view l : Lines(*baseText)) {
    if (!l.empty()) lines.emplace_back(l);
  }
  if (lines.empty()) return;
  const std::vector<std::string> header = Split(lines[0]);
  if (t->Column("Code") < 0) {
    load.Refuse(f.relative, "column \"Code\"", "missing: rows are matched by their code");
    return;
  }
  // Rejecting unknown columns up front is what makes the later search for a column's position in
  // the game's header sure to succeed; that search uses its result as an index without checking
  // for a miss.
  for (const std::string& h : t->header) {
    if (std::find(header.begin(), header.end(), h) == header.end()) {
      load.Refuse(f.relative, "column " + tw::LogQuoted(h), "not a column of the game's " + name + " table");
      return;
    }
  }
  std::map<std::string, MapStage> stages;
  if (name == "Maps") stages = ReadMapStages(load);
  std::set<std::string> codesDone;
  size_t taken = 0;
  for (const Table::Row& r : t->rows) {
    const std::string row = "row " + std::to_string(r.line);
    if (const auto [column, why] = RowProblem(*t, r); !why.empty()) {
      load.Refuse(f.relative, row + ", column " + tw::LogQuoted(column), why + "; the row is skipped");
      continue;
    }
    const std::string code = t->Cell(r, "Code");
    // A code is claimed only after its row has passed RowProblem. If the first row for a code has
    // a bad price, a later row with the same code can still be taken.
    if (!codesDone.insert(code).second) {
      load.Refuse(f.relative, row, "the code " + tw::LogQuoted(code) + " has a row above; the row is skipped");
      continue;
    }
    size_t at = 0;
    for (size_t i = 1; i < lines.size() && at == 0; ++i) {
      if (Split(lines[i])[0] == code) at = i;
    }
    const bool replaces = at != 0;
    // An existing row is the starting point for its replacement, so a mod need list only what it
    // changes. With columns Code, Name, Price and a line "K,Kay,100", a mod row that sets just
    // Code K and Price 50 yields "K,Kay,50". A new row starts with "0" in each column.
    std::vector<std::string> cells = replaces ? Split(lines[at]) : std::vector<std::string>(header.size(), "0");
    cells.resize(header.size(), "0");
    if (!replaces) {
      // What a new row must bring along.
      if (name == "Characters") {
        const auto hero = load.heroTemplates.find(code);
        if (hero == load.heroTemplates.end()) {
          load.Refuse(f.relative, row, "a new hero needs a template of this mod whose Player has charName " + tw::LogQuoted(code) + "; the row is skipped");
          continue;
        }
        // Heroes and maps are registered only for new codes. A row that changes an existing one
        // leaves these lists alone, so nothing is entered twice.
        LoadedSoFar().heroes.push_back(hero->second);
        load.Change(ModChange::Kind::Hero, code, false);
      } else {
        const auto stage = stages.find(code);
        if (stage == stages.end()) {
          load.Refuse(f.relative, row, "a new map needs a \"MapStages\" row (its stage and thumbnail); the row is skipped");
          continue;
        }
        LoadedSoFar().maps.push_back({code, stage->second.stage, stage->second.schedule, stage->second.thumbnail});
        load.Change(ModChange::Kind::Map, code, false);
      }
      // A new row's name defaults to its code instead of "0". The loop below runs afterwards, so a
      // name given by the mod still wins.
      for (size_t c = 0; c < header.size(); ++c) {
        if (header[c] == "Code" || header[c] == "Name") cells[c] = code;
      }
    }
    // Columns are matched by name, so the mod may order them differently from the game. Blank
    // cells are passed over and keep the old or default value.
    for (size_t c = 0; c < t->header.size(); ++c) {
      if (!r.cells[c].empty()) cells[static_cast<size_t>(std::find(header.begin(), header.end(), t->header[c]) - header.begin())] = r.cells[c];
    }
    if (replaces) {
      lines[at] = Join(cells);
    } else {
      lines.push_back(Join(cells));
    }
    load.Change(ModChange::Kind::Row, name + "/" + code, replaces);
    ++taken;
  }
  for (const auto& [code, stage] : stages) {
    if (codesDone.count(code) == 0) load.Refuse("data/MapStages.csv", "code " + tw::LogQuoted(code), "no row of the mod's Maps table adds this map");
  }
  // With no row taken the overlay is left untouched, and the file is not recorded as taken.
  if (taken == 0) return;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  // The merged table is set once, after the last row, and holds the untouched rows as well. The
  // next mod that changes this table starts from it through LoadText.
  tw::Resources::SetOverlay(name, out);
  load.Took(f, text, true);
}

}  // namespace

// Works in two rounds. The loop sorts out misplaced and unusable files and loads schedules at
// once, while Characters and Maps are only read and set aside. They are merged after the loop,
// when ReadMapStages can find the mod's own schedules.
void LoadTables(ModLoad& load) {
  std::vector<std::pair<const ModFile*, std::string>> keyed;
  for (const ModFile* f : load.FilesIn("data", ".csv", true)) {
    const std::string name = fs::path(f->relative).stem().string();
    if (fs::path(f->relative).parent_path() != "data") {
      load.Refuse(f->relative, "", "tables lie directly in data/");
      continue;
    }
    if (!PlainName(name)) {
      load.Refuse(f->relative, "", "a table's file name is letters, digits and '_'");
      continue;
    }
    // Refused by name before the file is read, whatever it contains.
    if (name == "Achievement") {
      load.Refuse(f->relative, "", "the achievement table names profile keys; a mod may not change them");
      continue;
    }
    if (name == "MapStages") continue;  // read with the mod's Maps table
    if (f->size > ModLimits::kMaxTextBytes) {
      load.Refuse(f->relative, "", "larger than " + std::to_string(ModLimits::kMaxTextBytes) + " bytes");
      continue;
    }
    std::optional<std::string> text = load.Read(*f);
    if (!text) continue;
    if (name == "Characters" || name == "Maps") {
      // The text moves into the list together with its file, so the second round does not read the
      // file again.
      keyed.emplace_back(f, std::move(*text));
      continue;
    }
    // The parsed table serves only to recognise a schedule by its columns; LoadSchedule gets the
    // text and leaves the parsing to the game's own reader.
    const std::optional<Table> t = ReadTable(load, *f, *text);
    if (!t) continue;
    if (!IsSchedule(*t)) {
      load.Refuse(f->relative, "", "not a table the game reads (a stage schedule has the columns Time, Name, Number, Kind, IsBoss)");
      continue;
    }
    LoadSchedule(load, *f, name, *text);
  }
  // Heroes and maps last: a new map's stage needs its schedule in place.
  for (auto& [f, text] : keyed) LoadKeyed(load, *f, fs::path(f->relative).stem().string(), text);
  // MapStages is read only from within LoadKeyed for Maps. Without a Maps file it would go unread,
  // so the mod's author is told here.
  if (load.Find("data/MapStages.csv") != nullptr && !load.Find("data/Maps.csv")) {
    load.Refuse("data/MapStages.csv", "", "no Maps table in the mod adds a map for it");
  }
}

}  // namespace mods
