/*
 * Turns named JSON definitions into rendered sound clips. Both loaders first store raw definitions
 * under their names, then Compile resolves each one's "like" chain and parses the result into an
 * Entry. An Entry holds either a song or an effect and makes its samples once, on whichever thread
 * first asks through Get or the background worker. The worker sees only Entry pointers, so the
 * loaders wait for it to finish before they change the maps.
 */
#include "engine/audio/synth/SoundBank.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/audio/synth/Sequencer.h"
#include "engine/audio/synth/Sfx.h"
#include "engine/audio/synth/Wav.h"
#include "engine/core/Log.h"

namespace tw {

// Holds one compiled clip: `music` tells which of `sfx` and `song` was filled. The mutable members
// let a const bank render lazily; `pcm` is written only inside the call_once.
struct SoundBank::Entry {
  std::string source;
  bool music = false;
  SfxClip sfx;
  Song song;
  mutable std::once_flag once;
  mutable Pcm pcm;
  mutable std::atomic<bool> ready{false};

  const Pcm& Render() const {
    std::call_once(once, [this] {
      pcm = music ? RenderSong(song) : RenderSfxClip(sfx);
      // Set after `pcm` is complete; the release pairs with the acquire in TryGet, so a thread
      // that sees true also sees the finished samples.
      ready.store(true, std::memory_order_release);
    });
    return pcm;
  }
};

namespace {

constexpr int kMaxLikeDepth = 16;

// Accepts 1 to 64 ASCII characters. ExportAll builds file names from clip names, so path
// separators and spaces are refused.
bool ValidClipName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

void LogClipError(std::string_view source, std::string_view name, std::string_view what) {
  LogError("Sound clip '" + std::string(name) + "' in " + std::string(source) + ": " + std::string(what) +
           " (clip left out)");
}

}  // namespace

// Constructor and destructor are defined here because destroying the map's unique_ptr<Entry> needs
// the complete Entry, which the header only declares.
SoundBank::SoundBank() = default;
SoundBank::~SoundBank() = default;

bool SoundBank::LoadFolder(const std::filesystem::path& dir) {
  WaitForBackground();
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) {
    LogError("Sound folder " + dir.string() + " cannot be read: " + ec.message());
    return false;
  }
  // Directory order is unspecified; sorting makes the outcome repeatable when two files define the
  // same name, as the first file in order keeps it.
  std::sort(files.begin(), files.end());

  // Every file is read before any clip is compiled, so "like" may name a clip of a later file.
  std::vector<std::string> added;
  for (const auto& path : files) {
    std::ifstream in(path);
    nlohmann::json file;
    try {
      // The last two arguments make a syntax error throw, and let the files contain comments.
      file = nlohmann::json::parse(in, nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
      LogError("Sound file " + path.string() + " is not valid JSON: " + e.what() + " (file skipped)");
      continue;
    }
    if (!file.is_object()) {
      LogError("Sound file " + path.string() + " must hold an object of named clips (file skipped)");
      continue;
    }
    for (const auto& [name, def] : file.items()) {
      if (raw_.contains(name)) {
        LogClipError(path.string(), name, "is already defined in " + rawSource_[name]);
        continue;
      }
      // The raw definition stays even if Compile later rejects the clip, so the name remains taken
      // and other clips can still build on it.
      raw_[name] = def;
      rawSource_[name] = path.string();
      added.push_back(name);
    }
  }
  for (const std::string& name : added) Compile(name);
  return true;
}

bool SoundBank::LoadDefinitions(const nlohmann::json& file, std::string_view source) {
  WaitForBackground();
  if (!file.is_object()) {
    LogError("Sound file " + std::string(source) + " must hold an object of named clips (file skipped)");
    return false;
  }
  bool ok = true;
  std::vector<std::string> added;
  for (const auto& [name, def] : file.items()) {
    if (raw_.contains(name)) {
      LogClipError(source, name, "is already defined in " + rawSource_[name]);
      ok = false;
      continue;
    }
    raw_[name] = def;
    rawSource_[name] = std::string(source);
    added.push_back(name);
  }
  // Compile stands left of && so that the remaining clips are still compiled after one fails.
  for (const std::string& name : added) ok = Compile(name) && ok;
  return ok;
}

bool SoundBank::Compile(const std::string& name) {
  const std::string& source = rawSource_[name];
  if (!ValidClipName(name)) {
    LogClipError(source, name, "a clip name may only use letters, digits, '_', '-' and '.'");
    return false;
  }
  // Follow the chain of "like" references, then apply the overrides from the base outwards.
  std::vector<std::string> chain{name};
  // Pointers into `raw_` stay valid because a std::map never moves its elements. The clip itself
  // comes first, its furthest base last.
  std::vector<const nlohmann::json*> layers{&raw_[name]};
  while (true) {
    const nlohmann::json& def = *layers.back();
    if (!def.is_object()) {
      LogClipError(source, name,
                   chain.size() == 1 ? "a definition must be a JSON object"
                                     : "its base '" + chain.back() + "' is not a JSON object");
      return false;
    }
    auto like = def.find("like");
    if (like == def.end()) break;
    if (!like->is_string()) {
      LogClipError(source, name, "'like' must name another clip");
      return false;
    }
    const std::string base = like->get<std::string>();
    if (!raw_.contains(base)) {
      LogClipError(source, name, "'like' names '" + base + "', which is not defined");
      return false;
    }
    // The search catches a cycle such as a, b, a; the size limit allows at most 16 bases behind a
    // clip.
    if (std::find(chain.begin(), chain.end(), base) != chain.end() || chain.size() > kMaxLikeDepth) {
      LogClipError(source, name, "'like' references loop back to '" + base + "'");
      return false;
    }
    chain.push_back(base);
    layers.push_back(&raw_[base]);
  }
  nlohmann::json merged = *layers.back();
  // Starts next to the furthest base and ends with the clip, so nearer definitions win: base
  // {"a":1,"b":2} patched with {"b":3} gives {"a":1,"b":3}. A null in a patch removes the key.
  for (auto it = layers.rbegin() + 1; it != layers.rend(); ++it) merged.merge_patch(**it);
  merged.erase("like");

  auto entry = std::make_unique<Entry>();
  entry->source = source;
  const auto type = merged.find("type");
  // A missing or non-string "type" takes the effect path, leaving ReadSfxClip to judge the
  // definition.
  entry->music = type != merged.end() && type->is_string() && type->get<std::string>() == "music";
  std::string error;
  // Seeding from the name gives a clip the same noise on each run, whatever the load order.
  const uint32_t seed = synth::HashName(name);
  const bool ok = entry->music ? ReadSong(merged, entry->song, error, seed)
                               : ReadSfxClip(merged, entry->sfx, error, seed);
  if (!ok) {
    LogClipError(source, name, error);
    return false;
  }
  entries_[name] = std::move(entry);
  return true;
}

const Pcm* SoundBank::Get(std::string_view name) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return nullptr;
  return &it->second->Render();
}

const Pcm* SoundBank::TryGet(std::string_view name) const {
  auto it = entries_.find(name);
  // Reads `pcm` directly instead of through Render, which could block in call_once.
  if (it == entries_.end() || !it->second->ready.load(std::memory_order_acquire)) return nullptr;
  return &it->second->pcm;
}

void SoundBank::RenderInBackground(const std::vector<std::string>& first) const {
#if !TW_HAVE_THREADS
  // One thread only (the browser): each clip is made when first asked for.
  (void)first;
  return;
#endif
  // A worker that has finished still counts as joinable until WaitForBackground joins it, so clips
  // loaded later need that join, which both loaders do.
  if (worker_.joinable()) return;
  // The work list is made here, on the loading thread; the worker only reads entries.
  std::vector<const Entry*> order;
  auto add = [&order](const Entry* e) {
    if (!e->ready.load(std::memory_order_acquire) && std::find(order.begin(), order.end(), e) == order.end()) {
      order.push_back(e);
    }
  };
  for (const std::string& name : first) {
    if (auto it = entries_.find(name); it != entries_.end()) add(it->second.get());
  }
  // Effects come before music; names already queued from `first` are dropped by `add`.
  for (const bool music : {false, true}) {
    for (const auto& [name, entry] : entries_) {
      if (entry->music == music) add(entry.get());
    }
  }
#if TW_HAVE_THREADS
  worker_ = StoppableThread([order = std::move(order)](StopToken stop) {
    for (const Entry* e : order) {
      // A stop request takes effect between clips, since a render under way is not interrupted.
      if (stop.stop_requested()) return;
      e->Render();
    }
  });
#endif
}

void SoundBank::WaitForBackground() const {
  if (worker_.joinable()) worker_.join();
}

bool SoundBank::IsMusic(std::string_view name) const {
  auto it = entries_.find(name);
  return it != entries_.end() && it->second->music;
}

std::vector<std::string> SoundBank::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

bool SoundBank::ExportAll(const std::filesystem::path& dir) const {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    LogError("Sound export folder " + dir.string() + " cannot be made: " + ec.message());
    return false;
  }
  RenderInBackground();
  bool ok = true;
  for (const auto& [name, entry] : entries_) {
    // Get cannot return null here, as the name comes from `entries_`. It waits for a clip the
    // worker is on and renders one not yet started, and a failed write does not end the loop.
    ok = WriteWav(dir / (name + ".wav"), *Get(name)) && ok;
  }
  return ok;
}

}  // namespace tw
