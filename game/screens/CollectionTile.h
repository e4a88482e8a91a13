#pragma once
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"

class CollectionSceneManager;

/// One tile of the collection: the picture of a character, weapon (or its evolved form) or
/// relic once the profile has met it, a lock until then. Choosing an unlocked tile shows its
/// description; choosing a locked one says how it is unlocked.
class CollectionTile : public tw::Component {
 public:
  /// Highlight of the chosen tile (an object with an image).
  tw::Ref<tw::GameObject> selectedLight;
  /// The picture (an object with an image).
  tw::Ref<tw::GameObject> icon;
  /// Shown while the tile is locked.
  tw::Ref<tw::GameObject> lockicon;
  TW_SETTINGS(selectedLight, icon, lockicon)

  tw::Ref<CollectionSceneManager> manager;
  bool locked = true;
  std::string description;
  /// How a locked tile is unlocked (the purchase, or what to do in a run).
  std::string unlockHint;

  /// The tile's button.
  void SelectButton();
  void Select();
  void Unselect();
  void Lock(bool locked);
  /// Shows `picture` sized by its world size (null clears and hides the picture).
  void SetImage(const tw::Sprite* picture);

 protected:
  void Awake() override;
};
