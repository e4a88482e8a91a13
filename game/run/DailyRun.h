#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "game/profile/GameKinds.h"

/// The daily run: one run a day, the same for every player of the same version. Its seed comes
/// from the UTC date, and the seed picks the day's character and map among every character and
/// map of the game (whether the player has bought them or not: the day lends them). It is played
/// in normal mode without the shop's upgrades, so the profile changes nothing of it. The day's
/// first attempt counts; later ones that day are practice. Both are kept in the run history.
class DailyRun {
 public:
  /// Today's date in UTC, "2027-01-04".
  static std::string Today();
  /// True for a date "YYYY-MM-DD" of the years 2000 to 2999 that exists on the calendar.
  static bool ValidDate(const std::string& date);
  /// The run's seed for that day.
  static uint64_t Seed(const std::string& date);

  struct Pick {
    std::string character;
    PlayerKind kind = PlayerKind::Priestess;
    std::string map;
  };
  /// The day's character and map, or nothing when the game has no character or map to offer.
  static std::optional<Pick> PickFor(const std::string& date);

  /// Chooses the day's run in DataManager (character, map, normal mode, the day), as the
  /// selection screens would. False, with the reason logged, when it cannot be chosen.
  static bool Select(const std::string& date, bool counts);
  /// Whether an attempt started now at `date` is the one that counts: the first of the day.
  static bool AttemptCounts(const std::string& date);
  /// Marks the day's counting attempt as taken (saved at once), so that a run left from the
  /// pause menu or a quit game still uses it. False when the profile could not take it.
  static bool TakeAttempt(const std::string& date);

  /// The profile entry holding the last day whose counting attempt was taken.
  static constexpr const char* kAttemptKey = "DailyAttempt";
};
