#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/mods/Mods.h"

namespace mods {

/// One file of a mod folder that passed the path checks.
struct ModFile {
  std::string relative;             ///< "data/Stage9.csv"
  std::filesystem::path path;       ///< where it is read from (inside the mod folder)
  uintmax_t size = 0;
};

/// The work on one mod while it loads: its files, what it took, what it refused.
class ModLoad {
 public:
  explicit ModLoad(ModInfo& info) : info_(info) {}

  ModInfo& Info() { return info_; }
  std::vector<ModFile> files;

  void Refuse(std::string file, std::string where, std::string reason, bool wholeMod = false);
  void Change(ModChange::Kind kind, std::string name, bool replaces);
  /// Reads a listed file (within its cap); nothing, with a refusal, when it cannot be read.
  std::optional<std::string> Read(const ModFile& f);
  /// The file counts in the mod's hash (and in the game's content hash when `decidesPlay`).
  void Took(const ModFile& f, const std::string& bytes, bool decidesPlay);
  /// Files below `folder` ("data") with the extension `ext` (".csv"), directly in it unless
  /// `recursive`.
  std::vector<const ModFile*> FilesIn(std::string_view folder, std::string_view ext, bool recursive) const;
  const ModFile* Find(std::string_view relative) const;
  size_t RefusalCount() const { return info_.refusals.size(); }
  /// Refusal reasons of the log lines written while `capture` lived, one for each error line, on
  /// `file`; the count.
  size_t RefuseLogged(const std::string& file, const std::string& errors, const std::string& prefix);

  /// True once a file besides mod.json was taken: the mod is in play.
  bool TookContent() const { return taken_.size() > 1; }
  /// SHA-1 of what was taken, hex; empty when nothing was.
  std::string Hash() const;
  /// The mod's templates that passed, by name.
  std::vector<std::string> templates;
  /// Hero templates of the mod: the Player's charName -> template name.
  std::map<std::string, std::string, std::less<>> heroTemplates;
  /// Templates of the mod whose root has a stage (an EnemySpawner).
  std::vector<std::string> stageTemplates;

 private:
  ModInfo& info_;
  std::vector<std::pair<std::string, std::string>> taken_;  // relative path, sha-1 of the bytes
};

/// A name a mod gives a template, table or language: letters, digits and '_' (or ' ' and '-' for
/// a language), 1 to 64 bytes.
bool PlainName(std::string_view name, bool spaces = false);
/// SHA-1 of `bytes`, hex.
std::string Sha1Hex(std::string_view bytes);

// The steps of one mod's load, in order (ModLoaderArt.cpp, ModLoaderTemplates.cpp,
// ModLoaderTables.cpp, ModLoaderTexts.cpp).
void LoadSpritePages(ModLoad& load);
void LoadTemplates(ModLoad& load);
void LoadTables(ModLoad& load);
void LoadTexts(ModLoad& load);

/// What every mod loaded so far changed (Unload takes it back).
struct Loaded {
  std::vector<std::string> templates;  // overridden, in order
  std::vector<std::string> heroes;
  std::vector<ModMap> maps;
};
Loaded& LoadedSoFar();

}  // namespace mods
