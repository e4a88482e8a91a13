#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/profile/RunRecord.h"
#include "game/weapons/WeaponData.h"

/// The run history ("RunsScene", from the title screen). Two pages, each a tab of the header:
/// the last runs, a list on the left and the chosen run's page on the right (what it was, how it
/// ended, the weapons with their damage and the relics, and three charts: the level over time,
/// the kills in each minute and each weapon's damage in each minute, stacked, with each weapon's
/// share); and the records, the best run per character and map beside the lifetime figures and
/// the daily runs. Every widget takes the focus: the arrow keys, the d-pad and the stick walk it,
/// a row pressed (a click, a touch, Enter or A) shows its run's page, and the back button and back
/// key return to the title screen. The page stays while the focus moves on, so its Watch button
/// is reached from any row. The texts are the localisation table's.
class RunsScreen : public tw::Component {
 public:
  /// This screen's weapon catalogue, for the weapons' names and icons.
  tw::Ref<WeaponData> weaponData;
  TW_SETTINGS(weaponData)

  /// The runs the list holds at most.
  static constexpr size_t kListed = 50;

  /// The replay file of a run in the profile folder, when the run has one and it is still there.
  static std::optional<std::filesystem::path> ReplayFile(const RunRecord& run);
  /// What Watch says, in the player's language, when the replay at `file` does not play here:
  /// the mods that differ when they do, else that the file is of another version or damaged.
  static std::string WatchRefusal(const std::filesystem::path& file);

  /// Shows the run the list holds at `index` (nothing for one it does not).
  void ShowRun(size_t index);
  /// Switches to the last runs (false) or the records (true).
  void ShowRecords(bool records);
  void BackPressed();
  void MainMenuScene();

  const std::vector<RunRecord>& runs() const { return runs_; }
  /// The index of the run shown, or -1.
  int shown() const { return shown_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void BuildFrame();
  void BuildList();
  void BuildRecords();
  void ClearPage();
  void WatchPressed();

  std::vector<RunRecord> runs_;
  std::vector<tw::Ref<tw::Button>> rows_;
  tw::Ref<tw::GameObject> listPage_;
  tw::Ref<tw::GameObject> recordsPage_;
  tw::Ref<tw::GameObject> runPage_;
  tw::Ref<tw::Button> listTab_;
  tw::Ref<tw::Button> recordsTab_;
  tw::Ref<tw::Button> back_;
  tw::Ref<tw::Button> watch_;
  int shown_ = -1;
  bool leaving_ = false;
};
