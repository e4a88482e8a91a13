#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "game/profile/RunRecord.h"

class DataManager;

/// How a run went minute by minute, for the run history's charts: the kills and each weapon
/// form's damage, kept as running totals at the end of every minute. It lives in fixed room made
/// once, so sampling in play never reaches the heap; minutes past the last one it has room for
/// fold into the last.
class RunTimeline {
 public:
  /// Two hours of play; a run is cleared at twenty minutes.
  static constexpr size_t kMinutes = 120;
  /// Weapon kinds 0 to 17, each in its normal and its Ult form.
  static constexpr size_t kForms = 36;

  /// The timeline of the running (or last) run.
  static RunTimeline& Current();

  /// Empties it for a new run.
  void Start();
  /// Takes the run's totals now, at `runSeconds` on the run clock (every frame of the run).
  void Sample(float runSeconds, const DataManager& dm);
  /// Minutes the run has reached (the one under way included); 0 before the first sample.
  size_t minutes() const { return minutes_; }

  /// The record of the finished run that DataManager and the run's last snapshot hold, dated
  /// `date` (UTC, "2027-01-04T01:59:01Z"), with the gold earned before the clear bonus and the
  /// name of its replay file.
  RunRecord Record(const std::string& date, int goldWithoutBonus, const std::string& replay);

 private:
  std::array<int, kMinutes> kills_{};
  std::array<std::array<float, kMinutes>, kForms> damage_{};
  size_t minutes_ = 0;
  float lastSeconds_ = 0;
};
