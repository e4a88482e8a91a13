/*
 * Runs the contact refresh as a self-renewing timer: Start books the first UpdateCollider, each
 * call books the next, and OnDestroy cancels the pending one.
 */
#include "game/player/PlayerEnemyCollider.h"

#include "engine/physics/CircleCollider.h"
#include "engine/scene/GameObject.h"
#include "game/player/PlayerRun.h"

void PlayerEnemyCollider::Start() { Invoke(&PlayerEnemyCollider::UpdateCollider, kInterval); }

void PlayerEnemyCollider::UpdateCollider() {
  if (tw::CircleCollider* c = gameObject().GetComponent<tw::CircleCollider>()) {
    c->SetEnabled(false);
    c->SetEnabled(true);
  }
  // Booked outside the check, so the timer goes on even while no circle collider is found.
  Invoke(&PlayerEnemyCollider::UpdateCollider, kInterval);
}

void PlayerEnemyCollider::OnDestroy() { CancelInvoke(&PlayerEnemyCollider::UpdateCollider); }

void PlayerEnemyCollider::OnTriggerEnter(tw::CircleCollider& other) {
  tw::GameObject& o = other.gameObject();
  if (!o.CompareTag("RelicBox")) return;
  if (PlayerRun* run = PlayerRun::Current()) run->GetRelicBox(&o);
}
