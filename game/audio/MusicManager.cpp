/*
 * Plays music through one looping source on an object that survives scene changes. Init must run
 * before tracks are asked for by name: it sets the volume and looping and copies the catalogue's
 * names, the only ones PlayMusic accepts.
 */
#include "game/audio/MusicManager.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/audio/MusicData.h"
#include "game/profile/ProfileKeys.h"

namespace {

tw::Ref<MusicManager>& InstanceRef() {
  static tw::Ref<MusicManager> instance;
  return instance;
}

}  // namespace

MusicManager& MusicManager::Instance() {
  if (MusicManager* existing = InstanceRef().Get()) return *existing;
  tw::GameObject* object = tw::World::Get().Create("MusicManager");
  object->AddComponent<tw::AudioSource>();
  MusicManager* created = object->AddComponent<MusicManager>();
  // Awake may have done this already during AddComponent; the test avoids doing it twice.
  if (!InstanceRef()) {
    InstanceRef().Reset(created);
    tw::World::Get().DontDestroyOnLoad(object);
  }
  return *InstanceRef().Get();
}

MusicManager* MusicManager::Existing() { return InstanceRef().Get(); }

void MusicManager::Awake() {
  if (!InstanceRef()) {
    InstanceRef().Reset(this);
    tw::World::Get().DontDestroyOnLoad(&gameObject());
  }
}

// Only looks for a source and adds none; that is left to Init, and the other calls do nothing
// without one.
tw::AudioSource* MusicManager::Source() {
  if (!audioSource) audioSource = gameObject().GetComponent<tw::AudioSource>();
  return audioSource.Get();
}

void MusicManager::Init() {
  tw::AudioSource* s = Source();
  if (s == nullptr) {
    s = gameObject().AddComponent<tw::AudioSource>();
    audioSource = s;
  }
  s->SetVolume(tw::PlayerPrefs::GetFloat(ProfileKeys::musicVolume, ProfileKeys::defaultMusicVolume));
  s->loop = true;
  // A copy, so a later MusicData::Reload shows here only after another Init.
  clipList = MusicData::Instance().clipList;
}

void MusicManager::PlayMusic(std::string_view filename) {
  tw::AudioSource* s = Source();
  if (s == nullptr) return;
  // A track already on the source is left as it is, so scenes sharing it do not restart it. If it
  // is paused or stopped, ResumeMusic has to set it going.
  if (s->clip != nullptr && s->clip->name == filename) return;
  s->Stop();
  // When names repeat the last match is the one left playing.
  for (const std::string& name : clipList) {
    if (name != filename) continue;
    if (const tw::AudioClip* c = tw::AudioClip::Find(name)) {
      s->clip = c;
      s->Play();
    }
  }
}

void MusicManager::PlayMusic(const tw::AudioClip* clip) {
  tw::AudioSource* s = Source();
  if (s == nullptr) return;
  s->clip = clip;
  s->Play();
}

void MusicManager::PauseMusic() {
  if (tw::AudioSource* s = Source(); s != nullptr && s->isPlaying()) s->Pause();
}

// A paused track goes on from where it was; a stopped one is played anew.
void MusicManager::ResumeMusic() {
  tw::AudioSource* s = Source();
  if (s == nullptr || s->isPlaying()) return;
  if (s->isPaused()) {
    s->UnPause();
  } else {
    s->Play();
  }
}

void MusicManager::StopMusic() {
  if (tw::AudioSource* s = Source(); s != nullptr && s->isPlaying()) s->Stop();
}

void MusicManager::SetVolume(float v) {
  if (tw::AudioSource* s = Source()) s->SetVolume(v);
}
