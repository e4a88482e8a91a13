/*
 * Picks a weapon's sound and plays it through one AudioSource, found on first need and then kept.
 * The public methods choose a clip, at random or in turn, and pass it to Play.
 */
#include "game/weapons/WeaponAudioClip.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"

void WeaponAudioClip::Play(const tw::AudioClip* clip) {
  lastPlayed_ = clip;
  if (clip == nullptr) return;
  // While no source has been found, each call with a clip searches again.
  if (source_ == nullptr) source_ = gameObject().GetComponent<tw::AudioSource>();
  if (source_ == nullptr) return;
  source_->clip = clip;
  source_->Play();
}

void WeaponAudioClip::PlayRandom(const std::vector<const tw::AudioClip*>& ult,
                                 const std::vector<const tw::AudioClip*>& normal, bool useUlt) {
  const std::vector<const tw::AudioClip*>* list = nullptr;
  // An empty Ult list falls through to the normal one.
  if (useUlt && !ult.empty()) {
    list = &ult;
  } else if (!normal.empty()) {
    list = &normal;
  }
  if (list == nullptr) {
    lastPlayed_ = nullptr;
    return;
  }
  // The index must stay below the size, so this relies on Range leaving out its upper bound: 3
  // clips give 0 to 2.
  Play((*list)[static_cast<size_t>(tw::Random::Range(0, static_cast<int>(list->size())))]);
}

void WeaponAudioClip::PlayCoolTimeClip(bool ult) { PlayRandom(ultCoolClips, coolClips, ult); }

void WeaponAudioClip::PlayProjectileClip(bool ult) { PlayRandom(ultProjectileClips, projectileClips, ult); }

void WeaponAudioClip::PlayNote() {
  if (coolClips.empty()) {
    lastPlayed_ = nullptr;
    return;
  }
  // Cycles through the first eight clips; a shorter list wraps at its own end.
  const size_t cycle = coolClips.size() < 8 ? coolClips.size() : 8;
  // With 10 clips, note 8 wraps to clip 0; with 3 clips, note 4 plays clip 1.
  Play(coolClips[static_cast<size_t>(noteIndex) % cycle]);
  noteIndex += 1;
}
