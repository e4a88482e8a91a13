/*
 * Builds the whole achievement list once, in Start: it reads the table, makes a panel for each
 * row, fills in texts, gold and picture, and asks the achievement manager whether the row's key is
 * unlocked. The tally of unlocked rows then goes into the counter text. After that the screen only
 * waits to be left: the back button and the back key both end in BackPressed, which loads the main
 * menu after a short wait.
 */
#include "game/screens/AchievementSceneManager.h"

#include <string>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/achievements/AchievementData.h"
#include "game/achievements/AchievementManager.h"
#include "game/screens/AchievementPanel.h"
#include "game/audio/AudioClips.h"
#include "game/profile/CSVReader.h"

void AchievementSceneManager::Start() {
  const AchievementData& definitions = AchievementData::Instance();
  AchievementManager& manager = AchievementManager::Instance();
  const auto text = tw::Resources::LoadText("Achievement");
  if (!text) tw::LogError("AchievementScene: the Achievement table was not found");
  // A missing table is read as empty text, so Start still reaches the counter and the back button
  // and the player can leave.
  achievementCSV = CSVReader::Read(text.value_or(""));
  achieved = 0;
  int n = 0;
  tw::Transform* parent = scrollViewCanvas ? &scrollViewCanvas->transform() : nullptr;
  for (const CSVRow& row : achievementCSV.dict) {
    // Counted before the panel is made, so the total is the number of table rows even when a panel
    // could not be made.
    ++n;
    tw::GameObject* made = tw::Templates::Instantiate(panelPrefab, parent);
    AchievementPanel* panel = made != nullptr ? made->GetComponent<AchievementPanel>() : nullptr;
    if (panel == nullptr) {
      tw::LogError("AchievementScene: the panel template has no AchievementPanel");
      continue;
    }
    const std::string key = CSVObject::Text(row, "Android Key").value_or("");
    // Only the exact text "o" marks a row as hidden; a missing or different value shows it
    // normally.
    const bool hidden = CSVObject::Text(row, "Hidden").value_or("") == "o";
    if (tw::Text* t = panel->title.Get()) t->SetText(tw::Localization::Get(CSVObject::Text(row, "Text").value_or("")));
    if (tw::Text* t = panel->description.Get()) t->SetText(tw::Localization::Get(CSVObject::Text(row, "Description").value_or("")));
    const AchievementData::AchievementContainer* definition = definitions.GetAchievementFromKey(key);
    if (tw::Text* t = panel->goldText.Get()) t->SetText(definition != nullptr ? tw::Localization::Number(definition->gold) : "");
    const bool unlocked = manager.isUnlockAchievement(key);
    if (unlocked) {
      ++achieved;
      panel->Unlock();
    } else {
      panel->Lock();
    }
    if (!hidden || unlocked) {
      // A row without a definition keeps the template's own picture.
      if (tw::Image* i = panel->icon.Get(); i != nullptr && definition != nullptr && definition->icon != nullptr)
        i->sprite = definition->icon;
    } else {
      // Comes after the texts and Lock above, because it replaces what they set. A hidden row that
      // is unlocked takes the other branch and shows its real picture.
      panel->Hidden();
    }
    panel->androidKey = key;
    // Each row takes the focus, so a key or the pad steps through the list a row at a time and
    // the list scrolls to keep the focused row in view.
    // The row's picture is what the pointer and the focus find it by; a drag from it still scrolls.
    if (auto* look = made->GetComponent<tw::Image>()) look->raycastTarget = true;
    made->AddComponent<tw::Selectable>();
  }
  if (tw::Text* t = achievementCounterText.Get()) t->SetText(std::to_string(achieved) + "/" + std::to_string(n));
  if (tw::Button* b = backButton.Get()) {
    b->onClick.AddListener([this] { BackPressed(); });
    b->Select();
  }
}

void AchievementSceneManager::Update() {
  if (tw::Input::BackPressed()) BackPressed();
}

void AchievementSceneManager::BackPressed() {
  // Only the first press counts: a second one during the wait would play the click and schedule
  // the scene load again.
  if (leaving_) return;
  leaving_ = true;
  AudioClips::PlayCurrent("Click");
  Invoke(&AchievementSceneManager::MainMenuScene, 0.15f);
}

void AchievementSceneManager::MainMenuScene() { tw::SceneManager::LoadScene("MainMenuScene"); }
