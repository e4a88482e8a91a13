/*
 * Runs one coroutine that waits, fires each particle system still alive, counts the puff and waits
 * again.
 */
#include "game/decor/BurstController.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

void BurstController::Start() {
  if (particleSystems.empty()) tw::LogError("BurstController on " + gameObject().name() + ": no particle systems");
  StartCoroutine(Puff());
}

tw::Routine BurstController::Puff() {
  for (;;) {
    co_await tw::WaitForSeconds{2.0f};
    for (const tw::Ref<tw::ParticleSystem>& ps : particleSystems) {
      if (tw::ParticleSystem* p = ps.Get()) {
        p->Emit(1);
        p->Play();
      }
    }
    ++bursts;
    // An empty list ends the routine here, after one counted puff.
    if (particleSystems.empty()) co_return;
    co_await tw::WaitForSeconds{2.0f};
  }
}
