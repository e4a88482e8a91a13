// The run driver's kept panels (level-up, relic chest, pause menu, game over, clear): each made
// switched off while the run loads and switched on again each time it opens, so that levelling
// up, opening a chest, pausing, dying, reviving and clearing allocate nothing in play.
#include <algorithm>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "game/run/GameManager.h"
#include "game/panels/ClearPanel.h"
#include "game/panels/GameoverPanel.h"
#include "game/panels/InGameUpgradePanel.h"
#include "game/panels/PauseMenu.h"
#include "game/panels/RelicPanel.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"

namespace {

/// Takes the panel just made from its template under the run's canvas, switches it off before it
/// first updates (it opens when play asks for it, not now) and hands its component to `keep`,
/// which marks it kept and builds it; a template without that component is not kept.
template <class Panel, class Keep>
tw::Ref<tw::GameObject> MakeKept(tw::GameObject* made, Keep keep) {
  if (made == nullptr) return {};
  made->SetActive(false);
  Panel* p = made->GetComponent<Panel>();
  if (p == nullptr) {
    tw::Destroy(made);
    return {};
  }
  keep(*p);
  return tw::Ref<tw::GameObject>(made);
}

}  // namespace

void GameManager::MakeLevelUpPanel() {
  if (levelUpPanel_) return;
  levelUpPanel_ = MakeKept<InGameUpgradePanel>(OpenPanel(upgradeCanvas), [](InGameUpgradePanel& p) {
    p.keepForNextLevelUp = true;
    p.Build();
  });
}

void GameManager::MakeRelicPanel() {
  if (relicPanel_) return;
  relicPanel_ = MakeKept<RelicPanel>(OpenPanel(relicCanvas), [](RelicPanel& chest) {
    if (tw::RectTransform* rect = chest.gameObject().GetComponent<tw::RectTransform>()) {
      rect->SetOffsetMin({0, 0});
      rect->SetOffsetMax({0, 0});
    }
    chest.keepForNextChest = true;
    chest.Prepare();
  });
}

void GameManager::MakeRunEndPanels() {
  if (!pauseMenu_) {
    pauseMenu_ = MakeKept<PauseMenu>(OpenPanel(pauseCanvas), [](PauseMenu& m) {
      m.keepForNextPause = true;
      m.Prepare();
    });
  }
  if (!gameoverPanel_) {
    gameoverPanel_ = MakeKept<GameoverPanel>(OpenPanel(gameoverPanel), [](GameoverPanel& p) {
      p.keepForNextDeath = true;
      p.Prepare();
    });
  }
  if (!clearPanel_) clearPanel_ = MakeKept<ClearPanel>(OpenPanel(clearPanel), [](ClearPanel& p) { p.Prepare(); });
  // The snapshot the clear and the death take is made into room kept for it.
  RunSnapshot& snapshot = lastRun();
  snapshot.weapons.reserve(kSnapshotRoom);
  snapshot.relics.reserve(kSnapshotRoom);
  snapshot.loot.levelUpTimes.reserve(loot.levelUpTimes.capacity());
  snapshot.loot.deathTimes.reserve(loot.deathTimes.capacity());
  snapshot.loot.deathCauses.reserve(loot.deathCauses.capacity());
}

template <class Panel>
tw::GameObject* GameManager::OpenKept(const tw::Ref<tw::GameObject>& kept, const tw::TemplateRef& panel) {
  tw::GameObject* o = kept.Get();
  // A run whose template has been taken away opens none; one without a kept panel makes one.
  if (o == nullptr || o->destroying() || panel.Get() == nullptr) return OpenPanel(panel);
  o->SetActive(true);
  // Over everything else on the canvas, as a panel made now would be.
  o->transform().SetAsLastSibling();
  if (Panel* p = o->GetComponent<Panel>()) p->Open();
  return o;
}

tw::GameObject* GameManager::OpenPauseMenu() { return OpenKept<PauseMenu>(pauseMenu_, pauseCanvas); }

tw::GameObject* GameManager::OpenGameoverPanel() { return OpenKept<GameoverPanel>(gameoverPanel_, gameoverPanel); }

tw::GameObject* GameManager::OpenClearPanel() { return OpenKept<ClearPanel>(clearPanel_, clearPanel); }

bool GameManager::PauseMenuOpen() const {
  const tw::GameObject* menu = pauseMenu.Get();
  return menu != nullptr && !menu->destroying() && menu->activeSelf();
}

// ---- opening panels ----

void GameManager::LevelUp() {
  // The level-up waits for the open panel, and for a revive after a death; it never opens over
  // the clear. The next frame asks again.
  if (popup || !CanOpenPanel()) return;
  PlaySound("levelup");
  Player* p = player.Get();
  if (p == nullptr) return;
  const int level = p->LevelUp();
  loot.levelUpTimes.push_back(timeElapsed);
  if (tw::GameObject* panel = OpenLevelUpPanel()) {
    if (tw::RectTransform* rect = panel->GetComponent<tw::RectTransform>()) {
      rect->SetOffsetMin({0, 0});
      rect->SetOffsetMax({0, 0});
    }
    popup = panel;
  }
  ShowLevel(level);
}

void GameManager::ShowLevel(int shown) {
  // The badge ("Lv. 12") is made in room kept for it: a level-up changes it without allocating.
  levelLabel_.clear();
  tw::Localization::AppendFormatted(levelLabel_, "HUD_Level", shown);
  if (tw::Text* text = levelText.Get()) text->SetText(levelLabel_);
}

tw::GameObject* GameManager::OpenLevelUpPanel() {
  tw::GameObject* panel = levelUpPanel_.Get();
  // A run whose panel template has been taken away (stepping without the choice) opens none.
  if (panel == nullptr || panel->destroying() || upgradeCanvas.Get() == nullptr) return OpenPanel(upgradeCanvas);
  panel->SetActive(true);
  if (auto* levelUp = panel->GetComponent<InGameUpgradePanel>()) levelUp->Open();
  return panel;
}

tw::GameObject* GameManager::OpenPanel(const tw::TemplateRef& panel) {
  const tw::Template* t = panel.Get();
  if (t == nullptr) return nullptr;
  return tw::Templates::Instantiate(t, uiCanvas ? &uiCanvas->transform() : nullptr);
}

bool GameManager::OpenPanelNamed(std::string_view panel) {
  Player* p = player.Get();
  if (panel == "levelup") {
    if (p != nullptr) p->EXP = std::max(p->EXP, p->MaxEXP);
    LevelUp();
  } else if (panel == "relic") {
    PlayEffect("GemsChest_Open");
    OpenRelicPanel();
  } else if (panel == "pause") {
    BackPressed();
  } else if (panel == "gameover" || panel == "revive") {
    if (panel == "gameover") {
      reviveRest = 0;
      adContinueRest = 0;
    } else {
      reviveRest = std::max(reviveRest, 1);
    }
    if (p != nullptr) {
      p->invincible = false;
      p->HP = 0;
    }
    PlayerDied();
  } else if (panel == "clear") {
    ClearGame();
  } else {
    return false;
  }
  return true;
}

void GameManager::BackPressed() {
  PlaySound("Click");
  tw::GameObject* menu = OpenPauseMenu();
  if (menu == nullptr) tw::LogDebug("pause pressed (no pause menu yet)");
  pauseMenu = menu;
}

bool GameManager::CanPause() const {
  // A run that stands still already (a panel is open, or the pause menu is fading out) is left as it is.
  return !PauseMenuOpen() && !popup && tw::Time::timeScale == 1 && !cleared &&
         !DataManager::Instance().playerDead;
}

void GameManager::FocusLost() { focusLostPending_ = true; }

void GameManager::FocusLostNow() {
  if (CanPause()) BackPressed();
}
