#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

class Relic;

/// Tells what an owned relic does while the pointer rests on its icon in the HUD's relic row:
/// its name, how many times it was taken and its one-line effect, in a box beside the row. The
/// text is written into room taken at start, so hovering allocates nothing.
class RelicTooltip : public tw::Component {
 public:
  /// The HUD row of owned relic icons.
  tw::Ref<tw::GameObject> row;
  /// The box shown while an icon is under the pointer, and its text.
  tw::Ref<tw::GameObject> box;
  tw::Ref<tw::Text> text;
  TW_SETTINGS(row, box, text)

  /// The relic under the pointer now, or null.
  const Relic* shown() const { return shown_; }

  /// The tip of `icon` (one of the row's): name, level (the takes of its kind in the row) and effect.
  void AppendTip(const Relic& icon, std::string& out);

 protected:
  void Start() override;
  void Update() override;

 private:
  const Relic* shown_ = nullptr;
  std::string tip_, pieces_;
};
