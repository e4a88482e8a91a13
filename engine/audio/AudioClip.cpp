/*
 * Turns sound names into clips, whose addresses hold until ClearAll. Find tries a shared cache,
 * then the sound bank, and caches what the bank returns; Add and LoadWav write to the same cache,
 * so their samples win over a bank sound of that name. The bank is the one set through
 * UseSoundBank, or else one loaded on first need from the resource roots.
 */
#include "engine/audio/AudioClip.h"

#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/audio/synth/SoundBank.h"
#include "engine/audio/synth/Wav.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/scene/Settings.h"

namespace tw {
namespace {

struct Library {
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
  // Samples passed to Add; clips point into these with raw pointers, so both maps are cleared
  // together.
  std::map<std::string, std::unique_ptr<Pcm>, std::less<>> owned;
  std::set<std::string, std::less<>> missing;
  const SoundBank* bank = nullptr;
  std::unique_ptr<SoundBank> ownBank;
  bool bankTried = false;
};

Library& L() {
  static Library l;
  return l;
}

const SoundBank* Bank() {
  Library& l = L();
  if (l.bank != nullptr) return l.bank;
  if (!l.bankTried) {
    // Set before loading, so the folders are read once; roots added later go unseen until
    // ClearAll.
    l.bankTried = true;
    l.ownBank = std::make_unique<SoundBank>();
    std::error_code ec;
    for (const std::string& root : Resources::Roots()) {
      const std::filesystem::path dir = std::filesystem::path(root) / "sound";
      if (std::filesystem::is_directory(dir, ec)) l.ownBank->LoadFolder(dir);
    }
  }
  return l.ownBank.get();
}

}  // namespace

const AudioClip* AudioClip::Find(std::string_view name) {
  Library& l = L();
  if (auto it = l.clips.find(name); it != l.clips.end()) return it->second.get();
  if (const SoundBank* bank = Bank()) {
    if (const Pcm* pcm = bank->Get(name)) {
      auto clip = std::make_unique<AudioClip>();
      clip->name = std::string(name);
      clip->pcm = pcm;
      clip->isMusic = bank->IsMusic(name);
      return (l.clips[clip->name] = std::move(clip)).get();
    }
  }
  // insert reports true only for a new name, so a sound requested every frame logs one error. A
  // later Add still works, as the cache is checked first.
  if (l.missing.insert(std::string(name)).second) LogError("audio clip \"" + std::string(name) + "\" not found");
  return nullptr;
}

const AudioClip* AudioClip::Add(const std::string& name, Pcm pcm, bool isMusic) {
  Library& l = L();
  auto& store = l.owned[name];
  // Re-adding a name frees its old samples but reuses the AudioClip below: held clip pointers stay
  // valid, a saved pcm pointer does not.
  store = std::make_unique<Pcm>(std::move(pcm));
  auto& slot = l.clips[name];
  if (!slot) slot = std::make_unique<AudioClip>();
  slot->name = name;
  slot->pcm = store.get();
  slot->isMusic = isMusic;
  return slot.get();
}

const AudioClip* AudioClip::LoadWav(const std::string& name, const std::string& path) {
  std::optional<Pcm> pcm = ReadWav(path);
  if (!pcm) return nullptr;
  return Add(name, std::move(*pcm));
}

// The bank is not owned and must outlive its use here; null falls back to the own bank. Clips
// already cached keep their samples.
void AudioClip::UseSoundBank(const SoundBank* bank) { L().bank = bank; }

void AudioClip::PrepareInBackground(const std::vector<std::string>& first) {
  if (const SoundBank* bank = Bank()) bank->RenderInBackground(first);
}

int AudioClip::PrepareEffects() {
  const SoundBank* bank = Bank();
  if (bank == nullptr) return 0;
  int ready = 0;
  for (const std::string& name : bank->Names()) {
    // Going through Find also caches each effect's clip.
    if (!bank->IsMusic(name) && Find(name) != nullptr) ++ready;
  }
  return ready;
}

void AudioClip::ClearAll() {
  Library& l = L();
  l.clips.clear();
  l.owned.clear();
  l.missing.clear();
  l.bank = nullptr;
  l.ownBank.reset();
  l.bankTried = false;
}

// Null or an empty name means no clip, silently; an unknown name is reported to the current
// settings reader.
void from_json(const nlohmann::json& j, const AudioClip*& clip) {
  clip = nullptr;
  if (j.is_null()) return;
  const std::string name = j.get<std::string>();
  if (name.empty()) return;
  clip = AudioClip::Find(name);
  if (clip == nullptr) {
    if (SettingsReader* r = SettingsReader::Current()) r->MissingAsset("clip", name);
  }
}

}  // namespace tw
