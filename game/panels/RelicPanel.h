#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/profile/GameKinds.h"
#include "game/relics/Relic.h"

class PanelRun;
class InGameRelicButton;

/// The relic chest, opened by touching a relic box. The run stands still while it is open. Up to
/// four reels roll through the relics on offer and stop one after another, each on an entry drawn
/// in advance, all different; when an evolution is due the leftmost reel stops on it. The player
/// marks a reel (which hurries them all) and confirms; the entry is applied and the run resumes.
/// With fewer than four entries left there is one reel per entry, centred.
///
/// A run makes its chest once, while it loads, and keeps it switched off between chests
/// (`keepForNextChest`): its reels, the evolution placeholder and the room for every list and text
/// are made with it, so that opening a chest allocates nothing. Made on its own, the chest opens
/// when it starts and goes away when it closes.
class RelicPanel : public tw::Component {
 public:
  static constexpr int kMaxSlots = 4;
  /// Horizontal distance between reels and their height above the middle.
  static constexpr float kSlotSpacing = 270;
  static constexpr float kSlotY = 50;

  tw::Ref<tw::GameObject> relicIconParent;
  /// One reel: an InGameRelicButton and a Button.
  tw::TemplateRef relicButtonPrefab;
  /// Shows the description of the marked entry.
  tw::Ref<tw::Text> description;
  tw::Ref<tw::Button> selectButton;
  tw::Ref<tw::Text> selectButtonText;
  tw::Ref<tw::Text> titleText;
  TW_SETTINGS(relicIconParent, relicButtonPrefab, description, selectButton, selectButtonText, titleText)

  // --- State ---
  std::vector<tw::Ref<Relic>> data;
  std::vector<tw::Ref<Relic>> relicsOwned;
  /// The reels, left to right.
  std::vector<tw::Ref<tw::GameObject>> buttons;
  /// The entry of the marked reel; none until one is marked.
  tw::Ref<Relic> selectedRelic;
  WeaponKind toUpgrade = WeaponKind::Nothing;
  /// The evolution placeholder made for this chest, if any.
  tw::Ref<tw::GameObject> evolutionRelic;
  /// Every entry on offer, in order (the placeholder first when there is one).
  std::vector<Relic*> entries;

  /// Relic entries still worth offering: each relic not owned yet (its template), and each owned
  /// one still below its highest level (its first owned object).
  static std::vector<Relic*> GetRelicList(const std::vector<tw::Ref<Relic>>& data,
                                          const std::vector<tw::Ref<Relic>>& owned);
  /// The same into `out` (reused).
  static void GetRelicList(const std::vector<tw::Ref<Relic>>& data, const std::vector<tw::Ref<Relic>>& owned,
                           std::vector<Relic*>& out);
  std::vector<Relic*> GetRelicList() const { return GetRelicList(data, relicsOwned); }
  /// The lowest weapon kind whose evolution is due now, or Nothing.
  static WeaponKind GetWeaponToEvolution(const PanelRun& run);
  /// Which entries the reels stop on: `slots` different indexes into `entryCount` entries, the
  /// first 0 when an evolution leads the list. Empty when there are no entries.
  static std::vector<int> DrawSlots(int entryCount, bool evolutionFirst);
  /// The same into `picks`, with `left` as room for the entries not drawn yet (both reused).
  static void DrawSlots(int entryCount, bool evolutionFirst, std::vector<int>& picks, std::vector<int>& left);
  /// Whether a chest opened now would offer anything at all.
  static bool HasOffer(const PanelRun& run);

  /// Switched off when it closes instead of going away, for the run to open it again.
  bool keepForNextChest = false;
  /// Makes the reels, the placeholder and the room for the lists now (the run does it while it
  /// loads); Open does it if not.
  void Prepare();
  /// Stops the run and fills the reels afresh: the chest opening (at its start, or switched on
  /// again for the next chest).
  void Open();

  void RelicPressed(Relic* r, tw::GameObject* obj);
  void SelectPressed();
  void ScrollFaster();
  bool closed() const { return closed_; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Build();
  void Close();
  void ReelPressed(size_t reel);
  InGameRelicButton* Slot(const tw::GameObject* obj) const;
  bool closed_ = false;
  bool prepared_ = false;
  bool open_ = false;
  tw::Ref<tw::GameObject> marked_;
  /// Every reel made, shown or not, and the entry each stops on in this chest.
  std::vector<tw::Ref<tw::GameObject>> reels_;
  std::vector<Relic*> reelEntries_;
  std::vector<int> picks_, left_;
  /// The evolution placeholder's name term and its effect term by weapon kind, made with the reels.
  std::vector<std::string> evolutionNames_, evolutionEffects_;
  /// Shows the entry of the reel the keys have focused, else the marked one's (or the hint).
  void ShowDescription();
  const tw::Selectable* shownFocus_ = nullptr;
  bool shownFocusVisible_ = false;
};
