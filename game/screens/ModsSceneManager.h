#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/mods/Mods.h"

class ModsListStep;

/// The mods screen ("ModsScene"), opened from the title: every mod found at start-up in load
/// order, each with its name, version, author, the game versions it was made for and its one-line
/// description; a button turning it on or off (kept in the profile); what it adds and what it
/// replaces; and every refusal with the file, the place in it and the reason. Above the list it
/// says when a change takes effect (after a restart, and that one is due once the choice differs
/// from the loaded set) and how runs with mods count (achievements, the cloud save).
///
/// The list scrolls with the wheel, by dragging and with the focus: the on/off buttons and every
/// line below a mod take it, so keys and the pad step through the whole report. The back button
/// and the back key return to the title (the scene's SceneLink). Texts the game did not write (names, paths, reasons)
/// are sized for before they are laid out and shortened where a word would not fit a line.
class ModsSceneManager : public tw::Component {
 public:
  /// The scroll view's content, where the rows are made (laid out by its VerticalLayoutGroup).
  tw::Ref<tw::GameObject> content;
  tw::Ref<tw::ScrollRect> scrollView;
  /// The way back (a SceneLink leads it); it takes the focus when there is no mod.
  tw::Ref<tw::Button> backButton;
  /// When a change takes effect (and that a restart is due).
  tw::Ref<tw::Text> whenText;
  /// How runs with mods count for achievements and the cloud save.
  tw::Ref<tw::Text> rulesText;
  TW_SETTINGS(content, scrollView, backButton, whenText, rulesText)

  /// Refusal lines shown under one mod before the rest are counted in one line.
  static constexpr size_t kMaxRefusalRows = 40;
  /// Names listed for one kind of change before the rest are counted.
  static constexpr size_t kMaxNamesPerKind = 6;

  /// The term naming a kind of change in the lists ("Mods_Kind_sprite_page").
  static std::string KindTerm(mods::ModChange::Kind kind);

  /// Turns the mod `id` on or off for the next start (as its button does); false when the screen
  /// shows no such mod.
  bool Toggle(const std::string& id);

 protected:
  void Start() override;

 private:
  /// One mod's card: what its button and status line show follows the choice.
  struct Card {
    std::string id;
    bool onAtStart = true;
    bool loaded = false;
    bool skippedWhole = false;
    tw::Ref<tw::Text> status;
    tw::Ref<tw::Button> button;
    tw::Ref<tw::Text> buttonLabel;
  };
  void Build();
  void AddCard(const mods::ModInfo& mod, float width);
  /// A focusable line of the report under a mod (a change list, a refusal).
  void AddLine(const std::string& name, const std::string& text, float width, tw::Color color);
  void AddNothingFound(float width);
  /// Puts a widget after the last one in the list's order of Up and Down.
  void Chain(ModsListStep* step);
  void ShowCard(const Card& card);
  void ShowWhen();
  std::vector<Card> cards_;
  tw::Ref<ModsListStep> last_;
};
