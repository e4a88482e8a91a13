#include "game/profile/DataManager.h"

// The damage records of the run: per weapon kind and form, how long it was held and what it
// dealt, for the results screen's table.
#include "engine/core/Time.h"

namespace {

constexpr int kRecordedKinds = static_cast<int>(WeaponKind::Last);  // Whip to FairyExplosion

// Kinds that only exist as the merge of two weapons: they have no normal form, so all their time
// and damage go to record 0.
bool IsTwoWeaponUlt(WeaponKind kind) {
  return kind == WeaponKind::ButterflyBlade || kind == WeaponKind::GoldenStar;
}

float EngineTime() { return static_cast<float>(tw::Time::time); }

}  // namespace

DataManager::Deal* DataManager::Record(WeaponKind kind, int slot) {
  const int k = static_cast<int>(kind);
  if (k < 0 || k >= static_cast<int>(dealByWeapon.size())) return nullptr;
  return &dealByWeapon[static_cast<size_t>(k)][static_cast<size_t>(slot)];
}

const DataManager::Deal* DataManager::Record(WeaponKind kind, int slot) const {
  return const_cast<DataManager*>(this)->Record(kind, slot);
}

void DataManager::InitializeDPS() {
  clearBonusAdded = false;
  runBooked = false;
  runPaid = false;
  dealByWeapon.assign(kRecordedKinds, {});
  for (int k = 0; k < kRecordedKinds; ++k) {
    for (Deal& d : dealByWeapon[static_cast<size_t>(k)]) d.kind = static_cast<WeaponKind>(k);
  }
}

void DataManager::AddWeapon(WeaponKind kind, bool isUlt) {
  Deal* d = Record(kind, IsTwoWeaponUlt(kind) ? 0 : isUlt);
  if (d == nullptr) return;
  d->addTime = EngineTime();
  d->held = true;
}

void DataManager::RemoveWeapon(WeaponKind kind, bool isUlt) {
  Deal* d = Record(kind, isUlt);
  // Banking a form that is not held would add the whole engine time since start.
  if (d == nullptr || !d->held) return;
  d->totalTime += EngineTime() - d->addTime;
  d->addTime = 0.0f;
  d->held = false;
}

void DataManager::AddDeal(WeaponKind kind, bool isUlt, float deal) {
  Deal* d = Record(kind, IsTwoWeaponUlt(kind) ? 0 : isUlt);
  if (d != nullptr) d->deal += deal;
}

std::string DataManager::GetWeaponName(WeaponKind kind, bool isUlt) const {
  const Deal* d = Record(kind, isUlt);
  return d != nullptr ? d->name : std::string();
}

float DataManager::GetDeal(WeaponKind kind, bool isUlt) const {
  const Deal* d = Record(kind, isUlt);
  return d != nullptr ? d->deal : 0.0f;
}

float DataManager::GetDealTime(WeaponKind kind, bool isUlt) const {
  const Deal* d = Record(kind, isUlt);
  if (d == nullptr) return 0.0f;
  if (!d->held) return d->totalTime;
  // Counted to the run's last frame, not to the moment the results screen asks.
  const float open = startingTime + timeElased - d->addTime;
  return d->totalTime + (open > 0.0f ? open : 0.0f);
}
