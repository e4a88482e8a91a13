#pragma once
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

/// One row of the achievements screen: the achievement's picture in a frame, its title and
/// description, and whether it is unlocked. A hidden achievement that is still locked shows a
/// lock and "Locked" instead of its picture and texts.
class AchievementPanel : public tw::Component {
 public:
  tw::Ref<tw::Image> icon;
  tw::Ref<tw::Image> bigBox;
  tw::Ref<tw::Image> insideBox;
  tw::Ref<tw::Image> smallBox;
  tw::Ref<tw::Text> title;
  tw::Ref<tw::Text> description;
  /// Frame pictures of unlocked and locked panels.
  const tw::Sprite* insideOn = nullptr;
  const tw::Sprite* insideOff = nullptr;
  const tw::Sprite* bigBoxOn = nullptr;
  const tw::Sprite* bigBoxOff = nullptr;
  const tw::Sprite* smallBoxOn = nullptr;
  const tw::Sprite* smallBoxOff = nullptr;
  /// Shown instead of the picture of a hidden achievement.
  const tw::Sprite* lockSprite = nullptr;
  /// The gold the achievement pays, shown beside its picture (our own addition to the row).
  tw::Ref<tw::Text> goldText;
  TW_SETTINGS(icon, bigBox, insideBox, smallBox, title, description, insideOn, insideOff, bigBoxOn, bigBoxOff,
              smallBoxOn, smallBoxOff, lockSprite, goldText)

  std::string androidKey;
  bool hidden = false;
  bool unlocked = false;

  void Unlock();
  void Lock();
  void Hidden();

 private:
  /// Grey picture and the three locked frames.
  void LockedLook();
};
