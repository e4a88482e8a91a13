#pragma once
// Includes downwards and within a group: the layer check lets these pass.
#include "engine/core/Math.h"
#include "engine/schedule/Scheduler.h"
