/*
 * Holds one random heading for 1 to 4 seconds, then draws another, and writes it to the controller
 * axes each frame. Invincibility is set on the player anew in each Update, even without wander.
 */
#include "game/core/SimBot.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/core/GameManager.h"
#include "game/core/Player.h"
#include "game/profile/DataManager.h"

void SimBot::NextLeg() {
  // A roll of 0.05 stands still, 0.2 gives half deflection and 0.6 full. Heading and duration are
  // drawn even when standing still, so each leg uses three draws.
  const float roll = tw::Random::Value();
  float deflection = 1;
  if (roll < 0.1f) {
    deflection = 0;
  } else if (roll < 0.25f) {
    deflection = 0.5f;
  }
  const float angle = tw::Random::Range(0.0f, 2 * tw::kPi);
  axes_ = {std::cos(angle) * deflection, std::sin(angle) * deflection};
  legLeft_ = tw::Random::Range(1.0f, 4.0f);
}

void SimBot::Update() {
  if (invincible) {
    if (const GameManager* gm = DataManager::Instance().gameManager.Get()) {
      if (Player* p = gm->player.Get()) p->invincible = true;
    }
  }
  if (!wander) return;
  legLeft_ -= tw::Time::deltaTime;
  if (legLeft_ <= 0) NextLeg();
  // The axes hold until set again, so the run driver reads this frame's choice on the next one.
  tw::Input::State().SetControllerAxes(axes_.x, axes_.y);
}

void SimBot::OnDisable() {
  if (wander) tw::Input::State().SetControllerAxes(0, 0);
}
