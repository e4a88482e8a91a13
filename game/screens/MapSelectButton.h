#pragma once
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

/// One tile of the map selection: the map's thumbnail, title and description, a lock and the
/// price while locked; its own image shows `selectedSprite` while selected.
class MapSelectButton : public tw::Component {
 public:
  tw::Ref<tw::Image> mapImage;
  tw::Ref<tw::Text> mapTitle;
  tw::Ref<tw::Text> mapDesc;
  tw::Ref<tw::GameObject> lockObj;
  /// Optional price tag shown with the lock.
  tw::Ref<tw::Text> priceText;
  const tw::Sprite* selectedSprite = nullptr;
  const tw::Sprite* notSelectedSprite = nullptr;
  TW_SETTINGS(mapImage, mapTitle, mapDesc, lockObj, priceText, selectedSprite, notSelectedSprite)

  int price = 0;
  std::string code;
  bool isUnlocked = false;

  void Select();
  void Unselect();
  void SetLocked(bool locked);
};
