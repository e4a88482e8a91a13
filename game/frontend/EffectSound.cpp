/*
 * Plays effects through one shared source, finding or building its object and AudioSource on each
 * call, so callers need no setup first.
 */
#include "game/frontend/EffectSound.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/profile/ProfileKeys.h"

void PlayEffect(std::string_view clip, bool oneShot) {
  tw::GameObject* player = tw::World::Get().Find("EffectPlayer");
  if (player == nullptr) player = tw::World::Get().Create("EffectPlayer");
  auto* source = player->GetComponent<tw::AudioSource>();
  if (source == nullptr) source = player->AddComponent<tw::AudioSource>();
  // Read on every call, so a changed setting takes effect with the next sound.
  source->SetVolume(tw::PlayerPrefs::GetFloat(ProfileKeys::soundVolume, ProfileKeys::defaultSoundVolume));
  const tw::AudioClip* c = tw::AudioClip::Find(clip);
  if (oneShot) {
    if (c != nullptr) source->PlayOneShot(c);
    return;
  }
  source->clip = c;
  if (c != nullptr) source->Play();
}
