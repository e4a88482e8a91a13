#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

/// One tile of the character selection: the character's picture (animated while selected and
/// unlocked), its name, a lock and the price while locked, and a light while selected.
class CharacterSelectButton : public tw::Component {
 public:
  /// The selection light: shown by enabling its image.
  tw::Ref<tw::GameObject> selectedLight;
  tw::Ref<tw::Image> icon;
  tw::Ref<tw::GameObject> lockicon;
  /// Optional: the character's name and the price tag shown while locked.
  tw::Ref<tw::Text> nameText;
  tw::Ref<tw::GameObject> priceTag;
  tw::Ref<tw::Text> priceText;
  TW_SETTINGS(selectedLight, icon, lockicon, nameText, priceTag, priceText)

  std::string code;
  std::string charName;
  int price = 0;
  bool isUnlocked = false;
  bool selected = false;

  void Lock(bool locked);
  void Select();
  void Unselect();
  /// Takes the character copy shown by the tile and sizes the icon to its sprite.
  void SetCharObj(tw::GameObject* obj);
  tw::GameObject* CharObj() const { return charObj_.Get(); }
  /// Fills the name and price texts.
  void ShowLabels();

 protected:
  void Start() override;
  void Update() override;

 private:
  tw::Ref<tw::GameObject> charObj_;
};
