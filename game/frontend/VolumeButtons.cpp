/*
 * Steps the music and effect volumes from four buttons. The component keeps no copy of the values:
 * a press reads the stored volume, steps it, saves it and passes it to the audio side, and Show
 * then reads the store again for the labels.
 */
#include "game/frontend/VolumeButtons.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "game/frontend/AudioClips.h"
#include "game/frontend/MusicManager.h"
#include "game/profile/ProfileKeys.h"

namespace {

float Stepped(float v, float delta) { return std::clamp(std::round((v + delta) * 10.0f) / 10.0f, 0.0f, 1.0f); }

void Bind(const tw::Ref<tw::GameObject>& o, std::function<void()> fn) {
  // A control that is unset or has no Button is skipped, so a scene may leave some out.
  if (tw::Button* b = o ? o->GetComponent<tw::Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

// Rounded before the cast, which alone would cut a product just below a whole percent down to the
// one beneath.
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + " %"; }

}  // namespace

void VolumeButtons::Start() {
  Bind(musicDown, [this] { ChangeMusic(-kStep); });
  Bind(musicUp, [this] { ChangeMusic(kStep); });
  Bind(soundDown, [this] { ChangeSound(-kStep); });
  Bind(soundUp, [this] { ChangeSound(kStep); });
  Show();
}

void VolumeButtons::ChangeMusic(float delta) {
  const float v = Stepped(tw::PlayerPrefs::GetFloat(ProfileKeys::musicVolume, ProfileKeys::defaultMusicVolume), delta);
  tw::PlayerPrefs::SetFloat(ProfileKeys::musicVolume, v);
  tw::PlayerPrefs::Save();
  MusicManager::Instance().SetVolume(v);
  Show();
}

void VolumeButtons::ChangeSound(float delta) {
  const float v = Stepped(tw::PlayerPrefs::GetFloat(ProfileKeys::soundVolume, ProfileKeys::defaultSoundVolume), delta);
  tw::PlayerPrefs::SetFloat(ProfileKeys::soundVolume, v);
  tw::PlayerPrefs::Save();
  // The value is already saved, so it is kept even without an AudioClips instance. The volume is
  // set before the click, which lets the player hear the new level.
  if (AudioClips* a = AudioClips::Instance()) {
    a->SetVolume(v);
    a->Play("Click");
  }
  Show();
}

void VolumeButtons::Show() {
  if (tw::Text* t = musicText.Get()) {
    t->SetText("Music  " + Percent(tw::PlayerPrefs::GetFloat(ProfileKeys::musicVolume, ProfileKeys::defaultMusicVolume)));
  }
  if (tw::Text* t = soundText.Get()) {
    t->SetText("Sounds  " + Percent(tw::PlayerPrefs::GetFloat(ProfileKeys::soundVolume, ProfileKeys::defaultSoundVolume)));
  }
}
