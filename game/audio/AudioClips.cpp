/*
 * Plays a scene's sound effects by name, through one source and a list searched in order, where
 * the first clip of that name wins. Start makes a player the current one, which the static calls
 * go through.
 */
#include "game/audio/AudioClips.h"

#include "engine/scene/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/profile/ProfileKeys.h"

namespace {

tw::Ref<AudioClips>& Current() {
  static tw::Ref<AudioClips> current;
  return current;
}

}  // namespace

AudioClips* AudioClips::Instance() { return Current().Get(); }

void AudioClips::Start() {
  Current().Reset(this);
  if (tw::AudioSource* s = Source()) {
    s->SetVolume(tw::PlayerPrefs::GetFloat(ProfileKeys::soundVolume, ProfileKeys::defaultSoundVolume));
  }
}

void AudioClips::OnDestroy() {
  // Another player may have become current before this one is destroyed, and must stay so.
  if (Current().Get() == this) Current().Reset(nullptr);
}

// Found or added on first need, so playing works even before Start has run.
tw::AudioSource* AudioClips::Source() {
  if (!audio_) {
    tw::AudioSource* s = gameObject().GetComponent<tw::AudioSource>();
    if (s == nullptr) s = gameObject().AddComponent<tw::AudioSource>();
    audio_ = s;
  }
  return audio_.Get();
}

void AudioClips::Play(std::string_view clipName) {
  tw::AudioSource* s = Source();
  if (s == nullptr) return;
  // Cleared first, or an unknown name would play the previous clip again.
  s->clip = nullptr;
  for (const tw::AudioClip* c : clips) {
    if (c != nullptr && c->name == clipName) {
      s->clip = c;
      break;
    }
  }
  s->Play();
}

void AudioClips::PlayOneShot(std::string_view clipName) {
  tw::AudioSource* s = Source();
  if (s == nullptr) return;
  for (const tw::AudioClip* c : clips) {
    if (c != nullptr && c->name == clipName) {
      s->PlayOneShot(c);
      return;
    }
  }
}

void AudioClips::SetVolume(float v) {
  if (tw::AudioSource* s = Source()) s->SetVolume(v);
}

void AudioClips::PlayCurrent(std::string_view clipName) {
  if (AudioClips* a = Instance()) a->Play(clipName);
}

void AudioClips::PlayOneShotCurrent(std::string_view clipName) {
  if (AudioClips* a = Instance()) a->PlayOneShot(clipName);
}
