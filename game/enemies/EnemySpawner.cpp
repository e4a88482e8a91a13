/*
 * Turns a stage's CSV table into spawn entries once, then hands out those the run clock has passed
 * since the last query. GetSpawns builds the schedule itself, so it may be called before Start has
 * run. Cells are checked while parsing, which leaves the query only times to compare. previousTime
 * carries the window from call to call, so the clock must not run backwards: entries already
 * returned would fall due again.
 */
#include "game/enemies/EnemySpawner.h"

#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/scene/Template.h"
#include "game/profile/CSVReader.h"

const std::vector<SpawnData>& EnemySpawner::GetSpawns(float time) {
  BuildSchedule();
  due_.clear();
  // The whole list is scanned: rows need not be in time order, and list order decides the
  // spawning order within one frame. An entry is due once the clock has passed its time; one
  // whose time the previous clock hit exactly was not due then, so it is due now rather than
  // never.
  for (const SpawnData& d : spawnData) {
    // With queries at 0.5, 1.0 and 1.5, an entry at 1.0 fails 1.0 < 1.0 in the second and passes
    // 1.0 <= 1.0 in the third.
    if (previousTime <= d.time && d.time < time) due_.push_back(d);
  }
  previousTime = time;
  return due_;
}

void EnemySpawner::BuildSchedule() {
  if (built_) return;
  // Set before loading, so a missing table is logged once and not looked for again at each query.
  built_ = true;
  const std::string_view resource = ScheduleResource();
  const std::optional<std::string> text = tw::Resources::LoadText(resource);
  if (!text) {
    tw::LogError("EnemySpawner: no schedule \"" + std::string(resource) + "\"");
  } else {
    std::vector<SpawnData> rows =
        ParseSchedule(*text, resource, [](std::string_view name) { return tw::Templates::Exists(name); });
    spawnData.insert(spawnData.end(), rows.begin(), rows.end());
  }
  // One query can return at most the whole schedule, so this room lasts as long as spawnData does
  // not grow.
  due_.reserve(spawnData.size());
  tw::LogDebug("monsters " + std::to_string(Total(spawnData)));
}

std::vector<SpawnData> EnemySpawner::ParseSchedule(std::string_view csvText, std::string_view source,
                                                   const std::function<bool(std::string_view)>& knownEnemy) {
  const CSVObject table = CSVReader::Read(csvText, "schedule " + std::string(source));
  std::vector<SpawnData> rows;
  if (table.dict.empty() || !table.RequireColumns({"Time", "Name", "Number", "Kind", "IsBoss"})) return rows;
  rows.reserve(table.dict.size());
  for (size_t i = 0; i < table.dict.size(); ++i) {
    const CSVRow& row = table.dict[i];
    const std::optional<float> time = CSVObject::Float(row, "Time");
    const std::optional<std::string> name = CSVObject::Text(row, "Name");
    const std::optional<int32_t> number = CSVObject::Int(row, "Number");
    const std::optional<std::string> kind = CSVObject::Text(row, "Kind");
    const std::optional<int32_t> boss = CSVObject::Int(row, "IsBoss");
    // The checks below run in column order, and each optional is tested before it is read.
    const bool kindKnown = kind && (*kind == "Player" || *kind == "Across");
    // The first bad cell of the row is named; the row is skipped.
    const char* bad = !time || !std::isfinite(*time) || *time < 0 ? "Time"
                      : !name || name->empty()                   ? "Name"
                      : !number || *number < 0 || *number > kMaxNumber ? "Number"
                      : !kindKnown                               ? "Kind"
                      : !boss                                    ? "IsBoss"
                                                                 : nullptr;
    if (bad != nullptr) {
      // Read again as plain text, so the log can quote a cell that is present but does not parse.
      const std::optional<std::string> text = CSVObject::Text(row, bad);
      tw::LogError(table.Where(i, bad) + ": " + (text ? "\"" + *text + "\"" : std::string("no cell")) +
                   " is not usable; the row is skipped");
      continue;
    }
    // An empty function tests false, so without a checker every name is accepted.
    if (knownEnemy && !knownEnemy(*name)) {
      tw::LogError(table.Where(i, "Name") + ": no enemy \"" + *name + "\"; the row is skipped");
      continue;
    }
    // Any nonzero IsBoss makes a boss: 2 counts the same as 1.
    rows.emplace_back(*time, *name, *number, *kind == "Across" ? SpawnData::Destination::Across
                                                                : SpawnData::Destination::Player,
                      *boss != 0);
  }
  return rows;
}

int EnemySpawner::Total(const std::vector<SpawnData>& rows) {
  int total = 0;
  for (const SpawnData& d : rows) total += d.number;
  return total;
}
