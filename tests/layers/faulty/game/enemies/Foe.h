#pragma once
// An enemy reaching into the run driver: the layer check must flag this include.
#include "game/run/GameManager.h"
