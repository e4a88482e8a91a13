/*
 * Hands each light its starting state once, carrying a digit along the row.
 */
#include "game/decor/NeonLights.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Animator.h"
#include "engine/scene/GameObject.h"

void NeonLights::Start() {
  if (animDirection < -8 || animDirection > 8) {
    tw::LogError("NeonLights on " + gameObject().name() + ": animDirection " + std::to_string(animDirection) +
                 " goes round the eight states more than once a step");
  }
  int k = 0;
  for (const tw::Ref<tw::GameObject>& light : lights) {
    tw::Animator* a = light ? light->GetComponent<tw::Animator>() : nullptr;
    if (a != nullptr) a->Play("light" + std::to_string(k));
    // The digit moves on past a missing light too, so later lights keep their place; direction 3
    // gives 0, 3, 6, 1.
    k = NextDigit(k, animDirection);
  }
}
