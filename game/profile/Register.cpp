/*
 * Makes DataManager known to the component registry under its own name.
 */
#include "game/profile/Register.h"

#include "engine/scene/Template.h"
#include "game/profile/DataManager.h"

void RegisterProfileComponents() { tw::ComponentRegistry::Add<DataManager>("DataManager"); }
