#pragma once
// The engine reaching into the game: the layer check must flag this include.
#include "game/run/GameManager.h"
