/*
 * Decides at compile time, through OnPhone, whether Start hides the object or hooks up the press.
 */
#include "game/menus/QuitButton.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"

bool QuitButton::OnPhone() {
#if defined(__ANDROID__) || defined(TW_PHONE)
  return true;
#else
  return false;
#endif
}

void QuitButton::Start() {
  if (OnPhone()) {
    gameObject().SetActive(false);
    return;
  }
  if (tw::Button* b = gameObject().GetComponent<tw::Button>()) {
    b->onClick.AddListener([] {
      // Must come before Quit, and only an open store is saved.
      if (tw::PlayerPrefs::IsOpen()) tw::PlayerPrefs::Save();
      tw::Engine::Quit();
    });
  }
}
