#pragma once
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

class CollectionTile;

/// What the collection shows of one relic: its picture and the three terms of its texts.
struct CollectionRelic {
  const tw::Sprite* icon = nullptr;
  std::string relicName;
  std::string relicDescription;
  std::string relicCollectionDescription;
};

/// The relics of the game as the collection lists them, read from relic templates (their
/// `Relic` component). When no template is given or none can be read, the thirteen relic kinds
/// with their own pictures and terms ("Relic_" + code + "_Name", "_Description", "_Collection").
std::vector<CollectionRelic> CollectionRelics(const std::vector<tw::TemplateRef>& relicPrefabs);

/// The collection screen ("CollectionScene"): a grid of tiles for every character, every weapon
/// (and a second tile for its evolved form) and every relic, pictures for what the profile has
/// met and locks for the rest, the description of the chosen tile and the unlocked count. It
/// unlocks the two collection achievements when it opens.
///
/// The tiles take the focus (arrow keys, d-pad); the grid scrolls to keep the focused tile and
/// the row beyond it in view, and scrolls with the wheel and by dragging too.
class CollectionSceneManager : public tw::Component {
 public:
  tw::Ref<tw::GameObject> scrollViewCanvas;
  tw::TemplateRef tilePrefab;
  tw::Ref<tw::Text> descriptionText;
  /// Character templates (with `Player`), weapon templates (with a weapon component) and relic
  /// templates (with `Relic`), in display order.
  std::vector<tw::TemplateRef> characterPrefabs;
  std::vector<tw::TemplateRef> weaponPrefabs;
  std::vector<tw::TemplateRef> relicPrefabs;
  tw::Ref<tw::ScrollRect> scrollView;
  tw::Ref<tw::Button> backButton;
  /// "12/59": unlocked tiles of all tiles.
  tw::Ref<tw::Text> counterText;
  TW_SETTINGS(scrollViewCanvas, tilePrefab, descriptionText, characterPrefabs, weaponPrefabs, relicPrefabs, scrollView,
              backButton, counterText)

  /// Unlocked tiles counted for the collection achievement: characters, weapons in both forms
  /// and relics.
  int counter = 0;
  /// Unlocked normal weapon tiles (the thirteen-weapons achievement).
  int weaponsUnlocked = 0;
  std::vector<tw::Ref<CollectionTile>> tiles;

  /// A tile was chosen: "Click", the highlight moves to it and its description shows.
  void Select(CollectionTile* tile);
  void BackPressed();

 protected:
  void Start() override;
  void Update() override;

 private:
  /// A tile under the grid, named "Collection_" + name.
  CollectionTile* MakeTile(const std::string& name);
  /// Highlights the tile and shows its description.
  void Show(CollectionTile* tile);
  void KeepFocusInView();
  bool leaving_ = false;
};
