#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/mods/Mods.h"

namespace mods {

/// What the loader found and took, kept for the rest of the session (Mods reads it).
struct ModStateData {
  ModReport report;
  std::vector<ActiveMod> active;
  std::string setHash;
  std::vector<std::string> heroes;
  std::vector<ModMap> maps;
};
ModStateData& State();

/// The player's choice for `id` as the loader reads it at start-up.
bool OnAtStart(std::string_view id);

}  // namespace mods
