/*
 * Switches the object's circle collider off and on again at each kInterval, through a timer that
 * re-arms itself, collider found or not, until destruction cancels it.
 */
#include "game/core/PlayerEnemyCollider.h"

#include "engine/physics/CircleCollider.h"
#include "engine/scene/GameObject.h"

void PlayerEnemyCollider::Start() { Invoke(&PlayerEnemyCollider::UpdateCollider, kInterval); }

void PlayerEnemyCollider::UpdateCollider() {
  if (tw::CircleCollider* c = gameObject().GetComponent<tw::CircleCollider>()) {
    c->SetEnabled(false);
    c->SetEnabled(true);
  }
  Invoke(&PlayerEnemyCollider::UpdateCollider, kInterval);
}

void PlayerEnemyCollider::OnDestroy() { CancelInvoke(&PlayerEnemyCollider::UpdateCollider); }
