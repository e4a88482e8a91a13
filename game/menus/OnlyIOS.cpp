/*
 * Deactivates its own object in Start, whatever the platform.
 */
#include "game/menus/OnlyIOS.h"

#include "engine/scene/GameObject.h"

void OnlyIOS::Start() { gameObject().SetActive(false); }
