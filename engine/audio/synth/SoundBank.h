#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/synth/Pcm.h"
#include "engine/core/Compat.h"

namespace tw {

/// The game's clips, defined as data and synthesised when first asked for.
///
/// A definition file is a JSON object mapping clip names to definitions. A definition is an
/// effect (see ReadSfxClip; "type": "sfx" or no type) or a song ("type": "music", see Song).
/// "like": NAME starts from another clip's definition (from any file) and overrides its keys,
/// objects merged key by key, lists replaced whole.
/// A definition with an error is logged (file, clip name, what is wrong) and left out.
///
/// Loading is not thread-safe; once loading is done, Get, TryGet, Names and ExportAll may be
/// called from any number of threads. RenderInBackground renders the clips ahead of time on a
/// worker thread, so the game can start while its music is still being made. Returned
/// pointers stay valid while the bank lives.
class SoundBank {
 public:
  SoundBank();
  ~SoundBank();
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;

  /// Adds the definitions of every *.json file of `dir` (in name order). False when the folder
  /// cannot be read; bad files and clips are logged and skipped. Waits for a background render
  /// to finish first (see RenderInBackground).
  bool LoadFolder(const std::filesystem::path& dir);
  /// Adds the definitions of one parsed file; `source` names it in error lines. False when
  /// anything in it was rejected. Waits for a background render to finish first.
  bool LoadDefinitions(const nlohmann::json& file, std::string_view source);

  /// The clip, rendered on first request and cached. Null for a name that is not defined.
  /// Concurrent requests for the same clip render it once; the others wait for it. A clip that
  /// is ready returns at once; one the background worker is rendering is waited for (that clip
  /// only); one the worker has not reached yet is rendered on the calling thread.
  const Pcm* Get(std::string_view name) const;
  /// The clip if it is rendered already, else null. Never waits and never renders.
  const Pcm* TryGet(std::string_view name) const;

  /// Starts one worker thread that renders every clip not rendered yet: the names in `first`
  /// (in that order; unknown ones are ignored), then the effects, then the music, each group
  /// in name order. Returns at once. Call after loading. While a worker runs, a second call
  /// does nothing. The bank's destructor stops the worker after the clip it is on.
  void RenderInBackground(const std::vector<std::string>& first = {}) const;
  /// Blocks until the background worker has rendered everything; returns at once when none runs.
  /// Like loading, call it from the thread that owns the bank.
  void WaitForBackground() const;
  /// Whether the clip is a song (music), without rendering it.
  bool IsMusic(std::string_view name) const;
  /// Every defined clip, in name order.
  std::vector<std::string> Names() const;
  /// Writes every clip as DIR/<name>.wav, creating DIR; a background worker renders alongside.
  /// False (logged) when a file fails.
  bool ExportAll(const std::filesystem::path& dir) const;

 private:
  struct Entry;
  bool Compile(const std::string& name);
  std::map<std::string, nlohmann::json, std::less<>> raw_;
  std::map<std::string, std::string, std::less<>> rawSource_;
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries_;
  // Last, so that it is stopped and joined before the entries it renders are destroyed.
  mutable StoppableThread worker_;
};

}  // namespace tw
