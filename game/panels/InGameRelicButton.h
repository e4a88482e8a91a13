#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/schedule/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Image.h"
#include "game/relics/Relic.h"

/// One reel of the relic chest. Two pictures, 400 reel units apart, roll down through a window
/// that shows one of them, 50 units a step, on real time (the run is paused meanwhile). The reel
/// is arranged so that after its fixed number of steps it rests on its own entry.
class InGameRelicButton : public tw::Component {
 public:
  /// Distance between the two pictures, and one step of the reel.
  static constexpr int kSpacing = 400;
  static constexpr int kStep = 50;
  /// Real seconds per step, normal and hurried.
  static constexpr float kScrollTime = 0.025f;
  static constexpr float kHurriedScrollTime = 0.002f;

  tw::Ref<tw::Image> sprite1;
  tw::Ref<tw::Image> sprite2;
  /// The marker shown while this slot is the marked one.
  tw::Ref<tw::GameObject> arrow;
  float scrollTime = kScrollTime;
  TW_SETTINGS(sprite1, sprite2, arrow, scrollTime)

  /// The entry the slot stops on as the chest shows it: its name over its effect, localised.
  std::string description;
  /// The entry the slot stops on.
  tw::Ref<Relic> selectedRelic;
  /// The reel: every entry's picture, in reel order.
  std::vector<const tw::Sprite*> items;
  int stopTime = 0;

  /// Prepares the reel of slot `thisIndex` over `data` so that it stops on data[selected], and
  /// starts it.
  void StartRolling(const std::vector<Relic*>& data, int thisIndex, int selected);
  /// Puts the two pictures at their start and rolls `stopTime` steps.
  void StartRolling(int stopTime);
  /// A relic's name (highlighted) over its effect, appended to `out`: the chest's and the pause
  /// menu's way of telling what a relic does.
  static void AppendDescription(const Relic& r, std::string& out);
  /// Shows or hides the marker.
  void SetMarked(bool on);
  /// Takes room for a reel of up to `entries` entries and its description, and keeps the scroll
  /// time of the moment as the one each rolling starts at: a reel kept by its chest rolls again
  /// without allocating, at its normal speed.
  void Prepare(size_t entries);

  int stepsTaken() const { return steps_; }
  bool rolling() const { return steps_ < stopTime; }
  /// Reel positions of the two pictures (0 is the middle of the window).
  int sprite1Y() const { return y1_; }
  int sprite2Y() const { return y2_; }
  /// The picture each of the two shows now.
  const tw::Sprite* sprite1Picture() const { return picture1_; }
  const tw::Sprite* sprite2Picture() const { return picture2_; }
  /// The reel's index that the slot's entry sits at: (10 * slot + 20) mod entries.
  int finalIndex() const { return final_; }

 private:
  tw::Routine StopRolling();
  /// One step of the reel.
  void Step();
  const tw::Sprite* Item(int index) const;
  /// Places a picture at reel height y, cut to the window.
  static void Place(tw::Image* image, int y, const tw::Sprite* picture);
  int steps_ = 0;
  int next_ = 2;
  int y1_ = 0;
  int y2_ = kSpacing;
  int final_ = 0;
  const tw::Sprite* picture1_ = nullptr;
  const tw::Sprite* picture2_ = nullptr;
  tw::RoutineId routine_;
  /// The shuffled copy of the entries, kept for the next rolling.
  std::vector<std::pair<int, Relic*>> keyed_;
  /// The scroll time each rolling starts at (below 0: the one the reel has).
  float startScrollTime_ = -1;
};
