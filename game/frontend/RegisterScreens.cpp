#include "game/frontend/RegisterScreens.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/services/GameServices.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "game/achievements/AchievementPanel.h"
#include "game/achievements/AchievementSceneManager.h"
#include "game/achievements/CollectionSceneManager.h"
#include "game/achievements/CollectionTile.h"
#include "game/frontend/BurstController.h"
#include "game/frontend/EffectSound.h"
#include "game/frontend/FireWork.h"
#include "game/frontend/NeonLights.h"
#include "game/frontend/OneFire.h"
#include "game/frontend/SettingPopup.h"
#include "game/profile/ProfileKeys.h"

namespace {

tw::Button* ButtonAt(tw::GameObject* root, const char* path) {
  tw::Transform* t = root->transform().Find(path);
  return t != nullptr ? t->gameObject().GetComponent<tw::Button>() : nullptr;
}

// A small menu of its own that reaches the popup and both screens, with the title music.
void BuildPreview(bool withPopup) {
  tw::GameObject* root = tw::Templates::Instantiate("FrontEndPreview");
  if (root == nullptr) return;
  // As the main menu does on every entry: the game services start, with a sign-in if needed.
  tw::GameServices::Get().ManagedInitialize(nullptr);
  tw::Ref<tw::AudioSource> music;
  if (tw::Transform* m = root->transform().Find("Music")) {
    if (auto* source = m->gameObject().GetComponent<tw::AudioSource>()) {
      source->SetVolume(tw::PlayerPrefs::GetFloat(ProfileKeys::musicVolume, ProfileKeys::defaultMusicVolume));
      source->clip = tw::AudioClip::Find("titlescreen");
      source->loop = true;
      if (source->clip != nullptr) source->Play();
      music.Reset(source);
    }
  }
  SettingPopup::SetVolumeListeners(
      [music](float v) {
        if (tw::AudioSource* s = music.Get()) s->SetVolume(v);
      },
      nullptr);
  tw::Transform* canvas = root->transform().Find("Canvas");
  if (tw::Button* b = ButtonAt(root, "Canvas/Buttons/Options")) {
    tw::Ref<tw::GameObject> popup;
    b->onClick.AddListener([canvas, popup]() mutable {
      PlayEffect("Click");
      if (!popup) popup.Reset(tw::Templates::Instantiate("SettingsPopup", canvas));
      if (tw::GameObject* p = popup.Get()) p->SetActive(true);
    });
    b->Select();
    if (withPopup) b->Press();
  }
  auto go = [](const char* scene) {
    return [scene] {
      PlayEffect("Click");
      tw::SceneManager::LoadScene(scene);
    };
  };
  if (tw::Button* b = ButtonAt(root, "Canvas/Buttons/Achievements")) b->onClick.AddListener(go("AchievementScene"));
  if (tw::Button* b = ButtonAt(root, "Canvas/Buttons/Collection")) b->onClick.AddListener(go("CollectionScene"));
  if (tw::Button* b = ButtonAt(root, "Canvas/Buttons/Menu")) b->onClick.AddListener(go("MainMenuScene"));
}

}  // namespace

void RegisterScreens() {
  tw::ComponentRegistry::Add<SettingPopup>("SettingPopup");
  tw::ComponentRegistry::Add<AchievementPanel>("AchievementPanel");
  tw::ComponentRegistry::Add<AchievementSceneManager>("AchievementSceneManager");
  tw::ComponentRegistry::Add<CollectionTile>("CollectionTile");
  tw::ComponentRegistry::Add<CollectionSceneManager>("CollectionSceneManager");
  tw::ComponentRegistry::Add<FireWork>("FireWork");
  tw::ComponentRegistry::Add<OneFire>("OneFire");
  tw::ComponentRegistry::Add<NeonLights>("NeonLights");
  tw::ComponentRegistry::Add<BurstController>("BurstController");
  tw::SceneManager::Register("AchievementScene", [] { tw::Templates::Instantiate("AchievementScene"); });
  tw::SceneManager::Register("CollectionScene", [] { tw::Templates::Instantiate("CollectionScene"); });
  tw::SceneManager::Register("FrontEndPreview", [] { BuildPreview(false); });
  // The same with the settings popup open, for a look at it from the command line.
  tw::SceneManager::Register("FrontEndPreviewSettings", [] { BuildPreview(true); });
}
