/*
 * Keeps the one ModStateData that callers of State() share, built on first use.
 */
#include "game/mods/ModState.h"

namespace mods {

ModStateData& State() {
  static ModStateData state;
  return state;
}

}  // namespace mods
