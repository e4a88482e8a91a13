#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "game/enemies/SpawnData.h"

/// One stage of the game, on an object that sits inactive in "GameScene" until the run driver
/// activates the stage of the selected map. A stage supplies the run's map tile template, its
/// music and its spawn schedule; each stage is its own subclass (Stage1, Stage2, Stage3) that
/// knows where its rows are kept.
class EnemySpawner : public tw::Component {
 public:
  using SpawnData = ::SpawnData;

  /// The map tile template: an object with a TileMap (on itself or its first child).
  tw::TemplateRef tilePrefab;
  /// Name of the stage's music clip ("stage1").
  std::string music;
  TW_SETTINGS(tilePrefab, music)

  /// The schedule; empty until the stage is first updated.
  std::vector<SpawnData> spawnData;
  /// Run time of the previous query; -1 before the first.
  float previousTime = -1;

  /// Every entry with previousTime <= entry time < `time`, in list order; then previousTime =
  /// time. An entry falls due in the first query whose time is past its own, exactly once (also
  /// when an earlier query's time was exactly its time). The list returned is reused by the next
  /// call.
  const std::vector<SpawnData>& GetSpawns(float time);

  /// Appends the stage's rows and writes "monsters <total>" to the debug log. Runs when the stage
  /// is first updated; the run driver also calls it when it asks before that (an entry due in
  /// the very first frame must not wait a frame). Only the first call does anything.
  void BuildSchedule();

  /// Reads a schedule table: columns Time, Name, Number, Kind ("Player" or "Across") and IsBoss
  /// (0 or 1), one row per entry in schedule order. A row with a missing or bad cell (a negative
  /// or non-finite time, a number outside [0, kMaxNumber]) is logged with `source`, its row and
  /// column, and skipped; so is a row whose enemy `knownEnemy` (when given) does not know.
  static std::vector<SpawnData> ParseSchedule(std::string_view csvText, std::string_view source,
                                              const std::function<bool(std::string_view)>& knownEnemy = {});
  /// The most enemies one row may bring: the pool never holds more at once.
  static constexpr int32_t kMaxNumber = 1000;
  /// Sum of the entries' numbers.
  static int Total(const std::vector<SpawnData>& rows);

 protected:
  void Start() override { BuildSchedule(); }
  /// The resource path of the stage's table ("Stage1" reads assets/data/Stage1.csv).
  virtual std::string_view ScheduleResource() const = 0;

 private:
  bool built_ = false;
  std::vector<SpawnData> due_;
};
