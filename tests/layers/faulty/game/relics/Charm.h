#pragma once
// A relic reaching up into the weapons, which include the relics: the layer check must flag the
// climb and the circle of the two folders.
#include "game/weapons/Blade.h"
