/*
 * Ends a run by loading ResultScene when that scene exists, and otherwise MainMenuScene with a
 * debug log line.
 */
#include "game/panels/RunEnd.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

void LoadResultScene() {
  if (tw::SceneManager::Exists("ResultScene")) {
    tw::SceneManager::LoadScene("ResultScene");
    return;
  }
  tw::LogDebug("no results screen yet: back to the main menu");
  tw::SceneManager::LoadScene("MainMenuScene");
}
