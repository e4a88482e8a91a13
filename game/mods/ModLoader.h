#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "game/mods/Mods.h"

namespace mods {

/// How much a mod may hold. Beyond a cap a file is refused before it is read.
struct ModLimits {
  static constexpr size_t kMaxFiles = 512;           ///< files in one mod folder
  static constexpr int kMaxFolderDepth = 6;          ///< folders below the mod folder
  static constexpr uintmax_t kMaxModBytes = 32u << 20;   ///< all files of one mod
  static constexpr uintmax_t kMaxTextBytes = 1u << 20;   ///< a table, template, text table or frame list
  static constexpr uintmax_t kMaxImageBytes = 4u << 20;  ///< a sprite page's PNG
  static constexpr int kMaxImageSide = 2048;         ///< pixels of a page's width or height
  static constexpr size_t kMaxRows = 10000;          ///< rows of a table
  static constexpr size_t kMaxColumns = 64;          ///< columns of a table
  static constexpr size_t kMaxCellBytes = 256;       ///< one cell of a table
  static constexpr int kMaxNesting = 32;             ///< arrays and objects inside each other in a JSON file
  static constexpr size_t kMaxObjects = 2048;        ///< objects in one template
  static constexpr size_t kMaxSprites = 4096;        ///< sprites and animations of one page
  static constexpr size_t kMaxLanguages = 16;        ///< language columns of a text table
};

/// Finds, checks and loads players' mods (see Mods.h for where, in what order and with what
/// effect). Within one mod the order is: sprite pages (art/*.json with their PNGs), templates
/// (templates/**/*.json), tables (data/*.csv), texts (localization/*.csv), each kind in path
/// order; everything goes through the game's own readers after the checks here.
class ModLoader {
 public:
  /// Loads the mods of `searchFolders` (each a folder of mods, or one mod when it holds a
  /// mod.json) after the game's own data, which must be in place (resource roots, templates,
  /// texts, registered components). With `useChoices` the mods the player turned off are listed
  /// but not loaded; without it every mod found is loaded (`tarnwick mods check`). Fills what
  /// Mods reports. A folder that does not exist is no mod and no refusal.
  static const ModReport& Load(const std::vector<std::filesystem::path>& searchFolders, bool useChoices);
  /// Takes back the templates and tables Load put in and empties the report (tests). Texts and
  /// sprites stay.
  static void Unload();
};

}  // namespace mods
