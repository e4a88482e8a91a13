/*
 * Turns a button press or the back key into one scene change. The listener added in Start and the
 * poll in Update both end in Follow, which settles the selection in DataManager before LoadTarget
 * runs, at once or through Invoke. Both routes share followed_, which nothing here clears, so an
 * instance leads on only once.
 */
#include "game/menus/SceneLink.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/audio/AudioClips.h"
#include "game/profile/DataManager.h"

void SceneLink::Start() {
  if (tw::Button* b = button ? button->GetComponent<tw::Button>() : nullptr) {
    b->onClick.AddListener([this] { Follow(); });
  }
}

void SceneLink::Update() {
  if (backKey && tw::Input::BackPressed()) Follow();
}

void SceneLink::Follow() {
  // One press leads once: a double press or the key with the button must not pile up loads.
  if (followed_) return;
  followed_ = true;
  if (!sound.empty()) AudioClips::PlayCurrent(sound);
  DataManager& dm = DataManager::Instance();
  if (select == "character") {
    // A character name without its adjust data counts as no choice and gives way to the default.
    if (dm.selectedCharacter.empty() || !dm.selectedCharacterAdjust) {
      dm.SelectCharacter(kDefaultCharacter, PlayerKind::Priestess);
    }
  } else if (select == "normal" || select == "hard") {
    const std::string map = dm.selectedMap.empty() ? kDefaultMap : dm.selectedMap;
    // When SelectMap turns the chosen map down, the default map is taken in the same mode.
    if (!dm.SelectMap(map, select == "hard")) dm.SelectMap(kDefaultMap, select == "hard");
  } else if (!select.empty()) {
    tw::LogError("SceneLink: no selection step \"" + select + "\"");
  }
  if (delay > 0) {
    Invoke(&SceneLink::LoadTarget, delay);
  } else {
    LoadTarget();
  }
}

void SceneLink::LoadTarget() { tw::SceneManager::LoadScene(scene); }
