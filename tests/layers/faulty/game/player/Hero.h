#pragma once
// The player reaching into the run driver instead of its interface: the layer check must flag this.
#include "game/run/GameManager.h"
