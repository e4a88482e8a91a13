#pragma once
// Weapons include the relics below them: allowed on its own.
#include "game/relics/Charm.h"
