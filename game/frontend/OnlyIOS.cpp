/*
 * Deactivates its own object in Start, whatever platform it runs on.
 */
#include "game/frontend/OnlyIOS.h"

#include "engine/scene/GameObject.h"

void OnlyIOS::Start() { gameObject().SetActive(false); }
