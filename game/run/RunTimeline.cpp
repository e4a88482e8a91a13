#include "game/run/RunTimeline.h"

#include <algorithm>
#include <cmath>

#include "game/mods/Mods.h"
#include "game/profile/DataManager.h"
#include "game/run/GameManager.h"

RunTimeline& RunTimeline::Current() {
  static RunTimeline timeline;
  return timeline;
}

void RunTimeline::Start() {
  kills_.fill(0);
  for (auto& form : damage_) form.fill(0);
  minutes_ = 0;
  lastSeconds_ = 0;
}

void RunTimeline::Sample(float runSeconds, const DataManager& dm) {
  const float at = std::isfinite(runSeconds) && runSeconds > 0 ? runSeconds : 0;
  // A clock that went back is a new run that was not started here: it starts afresh.
  if (at < lastSeconds_) Start();
  lastSeconds_ = at;
  const size_t minute = std::min(static_cast<size_t>(at / 60), kMinutes - 1);
  // A minute the samples skipped (a long frame) keeps the totals it ended with.
  for (size_t m = minutes_; m < minute && m > 0; ++m) {
    kills_[m] = kills_[m - 1];
    for (auto& form : damage_) form[m] = form[m - 1];
  }
  minutes_ = std::max(minutes_, minute + 1);
  kills_[minute] = dm.enemyKilled;
  const size_t kinds = std::min(dm.dealByWeapon.size(), kForms / 2);
  for (size_t k = 0; k < kinds; ++k) {
    damage_[2 * k][minute] = dm.dealByWeapon[k][0].deal;
    damage_[2 * k + 1][minute] = dm.dealByWeapon[k][1].deal;
  }
}

RunRecord RunTimeline::Record(const std::string& date, int goldWithoutBonus, const std::string& replay) {
  const DataManager& dm = DataManager::Instance();
  // The last frame's kills and hits, taken before the run left its scene.
  Sample(dm.timeElased, dm);
  RunRecord r;
  r.date = date;
  r.character = dm.selectedCharacter;
  r.map = dm.selectedMap;
  r.hard = dm.mapIsHard;
  r.seconds = dm.timeElased > 0 ? dm.timeElased : 0;
  r.level = dm.levelReached;
  r.kills = dm.enemyKilled;
  r.goldWithBonus = dm.goldEarned > 0 ? static_cast<int>(dm.goldEarned) : 0;
  r.gold = std::clamp(goldWithoutBonus, 0, r.goldWithBonus);
  r.cleared = dm.timeElased >= static_cast<float>(GameManager::clearTime);
  r.dead = dm.playerDead && !r.cleared;
  r.daily = dm.dailyDate;
  r.dailyCounts = !dm.dailyDate.empty() && dm.dailyCounts;
  r.replay = replay;
  r.mods = mods::Mods::Describe(mods::Mods::Active());
  r.modSet = mods::Mods::ActiveSetHash();

  const RunSnapshot& snapshot = GameManager::lastRun();
  // What ended a lost run: the enemy whose touch brought the last fall.
  if (r.dead && !snapshot.loot.deathCauses.empty()) r.killedBy = snapshot.loot.deathCauses.back();
  for (const RunSnapshot::HeldWeapon& w : snapshot.weapons) {
    const int kind = static_cast<int>(w.kind);
    if (kind < 0 || kind >= static_cast<int>(kForms / 2)) continue;
    r.weapons.push_back({kind, w.upgraded, w.level, dm.GetDeal(w.kind, w.upgraded)});
  }
  for (size_t i = 0; i < snapshot.relics.size(); ++i) {
    const auto& relic = snapshot.relics[i];
    // The first take of a kind carries its level; later takes of it are the same relic.
    bool first = true;
    for (size_t j = 0; j < i; ++j) first = first && snapshot.relics[j].kind != relic.kind;
    if (first && static_cast<int>(relic.kind) >= 0) r.relics.push_back({static_cast<int>(relic.kind), relic.level});
  }
  r.levelUps = snapshot.loot.levelUpTimes;

  // A last minute of less than a second (a clear just past the twentieth) is the one before it.
  size_t minutes = minutes_;
  if (minutes > 1 && r.seconds - 60.0f * static_cast<float>(minutes - 1) < 1.0f) --minutes;
  const size_t last = minutes_ > 0 ? minutes_ - 1 : 0;
  for (size_t m = 0; m < minutes; ++m) r.killsPerMinute.push_back(std::max(0, kills_[m + 1 == minutes ? last : m] - (m > 0 ? kills_[m - 1] : 0)));
  for (size_t f = 0; f < kForms; ++f) {
    const auto& totals = damage_[f];
    if (minutes_ == 0 || totals[last] <= 0) continue;
    RunRecord::Damage d{static_cast<int>(f / 2), f % 2 == 1, {}};
    for (size_t m = 0; m < minutes; ++m) {
      d.perMinute.push_back(std::max(0.0f, totals[m + 1 == minutes ? last : m] - (m > 0 ? totals[m - 1] : 0)));
    }
    r.damage.push_back(std::move(d));
  }
  return r;
}
