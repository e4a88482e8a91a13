// The run's clock and its two ends: the clear past the clear time and the player's death, each
// keeping a snapshot of what the player held for the report, and debug mode's short clear.
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/run/GameManager.h"
#include "game/weapons/Weapon.h"

namespace {
/// Seconds the clear and death placeholders wait before going back to the menu, so the moment
/// can be seen.
constexpr float kPlaceholderDelay = 2;
}  // namespace

void GameManager::FormatClock(float seconds, std::string& out) {
  const int s = seconds > 0 ? static_cast<int>(seconds) : 0;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
  out.assign(buf);
}

void GameManager::ClearGame() {
  StopMusic();
  PlaySound("Success");
  cleared = true;
  lastRunCleared = true;
  SnapshotRun();
  if (OpenClearPanel() == nullptr) {
    if (tw::DebugLogRead()) tw::LogDebug("map cleared at " + std::to_string(timeElapsed) + " s");
    Invoke(&GameManager::ReturnToMainMenu, kPlaceholderDelay);
  }
}

void GameManager::PlayerDied() {
  PauseMusic();
  PlaySound("dead");
  DataManager::Instance().playerDead = true;
  // Room for the first few falls was made at load; a ninth only happens to an endless reviver.
  if (loot.deathTimes.size() < loot.deathTimes.capacity()) {
    loot.deathTimes.push_back(timeElapsed);
    loot.deathCauses.push_back(lastTouchedBy_);
  }
  SnapshotRun();
  if (OpenGameoverPanel() == nullptr) {
    if (tw::DebugLogRead()) tw::LogDebug("player died at " + std::to_string(timeElapsed) + " s");
    Invoke(&GameManager::ReturnToMainMenu, kPlaceholderDelay);
  }
}

GameManager::RunSnapshot& GameManager::lastRun() {
  static RunSnapshot snapshot;
  return snapshot;
}

void GameManager::SnapshotRun() {
  if (!player) return;
  RunSnapshot& out = lastRun();
  out.weapons.clear();
  out.relics.clear();
  if (const Player* p = player.Get()) {
    for (const tw::Ref<tw::GameObject>& o : p->weapons) {
      const Weapon* w = o ? o->GetComponent<Weapon>() : nullptr;
      // The poison item's lent weapon is not the player's own.
      if (w == nullptr || w->kind == WeaponKind::Last) continue;
      out.weapons.push_back({w->kind, w->level, w->upgraded});
    }
  }
  for (const tw::Ref<Relic>& r : relicsOwned) {
    if (r) out.relics.push_back({r->kind, r->level});
  }
  out.loot = loot;
}

void GameManager::ReturnToMainMenu() { tw::SceneManager::LoadScene("MainMenuScene"); }

void GameManager::ToggleDebug() {
  DataManager& dm = DataManager::Instance();
  dm.debugOn = !dm.debugOn;
  if (tw::Text* t = debugButtonText.Get()) t->SetText(dm.debugOn ? "Debug On" : "Debug Off");
}
