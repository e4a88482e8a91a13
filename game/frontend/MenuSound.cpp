/*
 * Keeps one reference to the current scene's player, set in Awake and cleared in OnDestroy,
 * through which the static calls reach it. Play records the name before it looks for the source
 * and the clip, so a name that makes no sound is still in the record.
 */
#include "game/frontend/MenuSound.h"

#include "engine/audio/AudioClip.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/profile/ProfileKeys.h"

namespace {

tw::Ref<MenuSound>& Current() {
  static tw::Ref<MenuSound> current;
  return current;
}

// A long menu visit must not grow the record without bound.
constexpr size_t kKeptClips = 64;

}  // namespace

void MenuSound::Awake() {
  Current().Reset(this);
  if (!source) source.Reset(gameObject().GetComponent<tw::AudioSource>());
}

void MenuSound::OnDestroy() {
  // A newer player may have registered itself by now, and its reference must survive the end of
  // this one.
  if (Current().Get() == this) Current().Reset();
}

void MenuSound::Play(std::string_view clip) {
  MenuSound* self = Current().Get();
  if (self == nullptr) return;
  if (self->played_.size() >= kKeptClips) self->played_.erase(self->played_.begin());
  self->played_.emplace_back(clip);
  tw::AudioSource* s = self->source.Get();
  const tw::AudioClip* c = tw::AudioClip::Find(clip);
  if (s == nullptr || c == nullptr) return;
  s->volume = tw::PlayerPrefs::GetFloat(ProfileKeys::soundVolume, ProfileKeys::defaultSoundVolume);
  s->PlayOneShot(c);
}

const std::vector<std::string>& MenuSound::Played() {
  static const std::vector<std::string> none;
  const MenuSound* self = Current().Get();
  return self != nullptr ? self->played_ : none;
}
