/*
 * Keeps one process-wide run pointer beside its owner's liveness id, so a dead driver reads as
 * null.
 */
#include "game/enemies/EnemyRun.h"

namespace {
EnemyRun* current = nullptr;
tw::Liveness::Id currentId;
}  // namespace

EnemyRun* EnemyRun::Current() { return current != nullptr && tw::Liveness::Alive(currentId) ? current : nullptr; }

void EnemyRun::SetCurrent(EnemyRun* run, const tw::Object& owner) {
  current = run;
  currentId = owner.liveId();
}
