#pragma once
// A low layer reaching up: the layer check must flag this include.
#include "engine/ui/Text.h"
