/*
 * Turns itself at random on a timer; restarting from prevTime makes each wait exceed 0.2 s anew.
 */
#include "game/weapons/WhipProjectile.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

void WhipProjectile::Update() {
  passedTime += tw::Time::deltaTime;
  if (passedTime > prevTime + 0.2f) {
    prevTime = passedTime;
    transform().SetLocalRotation(tw::Random::Range(0.0f, 360.0f));
  }
}
