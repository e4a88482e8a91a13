#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/schedule/Routine.h"
#include "game/achievements/AchievementData.h"

/// Unlocks achievements: records them in the profile, pays their gold, reports them to the game
/// services and, when the player is not signed in, shows an in-game alert for each.
///
/// One per scene: a component on an object named "AchievementManager", made by the first
/// Instance() call of a scene and dropped with the scene (queued alerts go with it). Making it
/// synchronises the profile with the game services, so every scene that uses it catches up with
/// what the other side learnt meanwhile. Needs the preference store open and the resource roots
/// set; the game-services client is tw::GameServices::Get() at the time of each call.
class AchievementManager : public tw::Component {
 public:
  /// The scene's manager; made (and initialised) on first use.
  static AchievementManager& Instance();
  /// The scene's manager if one was made, without making one.
  static AchievementManager* Existing();

  /// Achievements waiting for their in-game alert, oldest first (their containers in
  /// AchievementData, which never move).
  std::vector<const AchievementData::AchievementContainer*> queue;
  /// True while an alert is on screen.
  bool isShowing = false;

  /// Pushes local unlocks to the game services, pulls theirs into the profile, empties `queue`.
  /// Run once when the manager is made.
  void Initialize();
  /// Unlocks the achievement with this identifier: the first call records it in the profile (at
  /// once, saved), pays its gold and reports it to the game services when signed in, or queues
  /// its in-game alert otherwise. Later calls for the same identifier do nothing, so a condition
  /// may fire on every occasion. An identifier without a definition still unlocks, but pays
  /// nothing and shows no alert.
  void UnlockAchievement(const std::string& key);
  /// True when the profile records this achievement as unlocked.
  bool isUnlockAchievement(const std::string& key) const;
  /// Looks every achievement up in the profile once, takes room for the keys it writes and for
  /// every alert, and makes the alert itself (kept switched off under the scene's "Canvas"), so
  /// that a check, an unlock or an alert in play does not reach the heap (the run calls it as it
  /// loads).
  void PrepareForRun();
  /// When signed in: reports the achievements the profile has and the services lack. Pays nothing.
  void SendAchievement();
  /// When signed in: records in the profile (and saves) the achievements the services have and
  /// the profile lacks. Pays nothing.
  void RetreiveAchevement();

  /// Where an alert starts and ends (anchored y, canvas units above the canvas's top edge), and
  /// where it stops on screen; the results screen shows smaller alerts that stop higher.
  static constexpr float kHiddenY = 150.0f;
  static constexpr float kShownY = -180.0f;
  static constexpr float kResultShownY = -112.5f;
  static constexpr float kResultScale = 0.625f;

 protected:
  void Awake() override;
  void Update() override;

 private:
  /// Takes the first queued achievement and shows it for 5.5 s of game time.
  tw::Routine ShowAlert();
  void BecomeInstance();

  /// The alert made by PrepareForRun, shown again for every achievement of the scene; scenes
  /// without one make an alert for each and destroy it afterwards.
  tw::Ref<tw::GameObject> keptAlert_;
  /// Makes an alert from its template under the scene's "Canvas" (null, logged, without either).
  static tw::GameObject* MakeAlert();
  /// The frame the last alert ended in; the next one starts on a later frame.
  uint64_t alertEndedFrame_ = 0;
  bool alertEnded_ = false;
  /// The profile key of the achievement of the moment, made in room of its own.
  const std::string& KeyOf(const std::string& key) const;
  mutable std::string keyRoom_;
};
