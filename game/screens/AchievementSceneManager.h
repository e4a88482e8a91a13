#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/profile/CSVObject.h"

/// The achievements screen ("AchievementScene"): one panel per row of the "Achievement" table,
/// in table order, with the count of unlocked rows. The list scrolls with the wheel (gliding) and
/// by dragging; every row takes the focus, so the arrow keys, the d-pad and the stick step a row
/// per press (repeating while held) and the list follows the focus. The back button and the back
/// key return to the main menu.
class AchievementSceneManager : public tw::Component {
 public:
  /// Where the panels are made (the scroll view's content).
  tw::Ref<tw::GameObject> scrollViewCanvas;
  tw::TemplateRef panelPrefab;
  tw::Ref<tw::Text> achievementCounterText;
  tw::Ref<tw::ScrollRect> scrollView;
  tw::Ref<tw::Button> backButton;
  TW_SETTINGS(scrollViewCanvas, panelPrefab, achievementCounterText, scrollView, backButton)

  CSVObject achievementCSV;
  int achieved = 0;

  void BackPressed();
  void MainMenuScene();

 protected:
  void Start() override;
  void Update() override;

 private:
  bool leaving_ = false;
};
