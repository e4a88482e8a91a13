#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/synth/Pcm.h"

namespace tw {

/// The game's clips, defined as data and synthesised when first asked for.
///
/// A definition file is a JSON object mapping clip names to definitions. A definition is an
/// effect (see ReadSfxClip; "type": "sfx" or no type) or a song ("type": "music", see Song).
/// "like": NAME starts from another clip's definition (from any file) and overrides its keys,
/// objects merged key by key, lists replaced whole.
/// A definition with an error is logged (file, clip name, what is wrong) and left out.
///
/// Loading is not thread-safe; once loading is done, Get, Names and ExportAll may be called
/// from any number of threads, e.g. music rendered on a worker while effects are fetched on
/// the main thread. Returned pointers stay valid while the bank lives.
class SoundBank {
 public:
  SoundBank();
  ~SoundBank();
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;

  /// Adds the definitions of every *.json file of `dir` (in name order). False when the folder
  /// cannot be read; bad files and clips are logged and skipped.
  bool LoadFolder(const std::filesystem::path& dir);
  /// Adds the definitions of one parsed file; `source` names it in error lines. False when
  /// anything in it was rejected.
  bool LoadDefinitions(const nlohmann::json& file, std::string_view source);

  /// The clip, rendered on first request and cached. Null for a name that is not defined.
  /// Concurrent requests for the same clip render it once; the others wait for it.
  const Pcm* Get(std::string_view name) const;
  /// Whether the clip is a song (music), without rendering it.
  bool IsMusic(std::string_view name) const;
  /// Every defined clip, in name order.
  std::vector<std::string> Names() const;
  /// Writes every clip as DIR/<name>.wav, creating DIR. False (logged) when a file fails.
  bool ExportAll(const std::filesystem::path& dir) const;

 private:
  struct Entry;
  bool Compile(const std::string& name);
  std::map<std::string, nlohmann::json, std::less<>> raw_;
  std::map<std::string, std::string, std::less<>> rawSource_;
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries_;
};

}  // namespace tw
