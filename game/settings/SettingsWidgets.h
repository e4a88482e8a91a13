#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

struct GameSettings;

/// What the settings pages build their rows from.
namespace settings_ui {

/// A settings button: the panel button sprites, a centred bold label (written to `label`).
tw::Button* MakeButton(const std::string& name, tw::Transform* parent, tw::Vector2 at, tw::Vector2 size, const std::string& text,
                       float fontSize, tw::Text** label);

/// One row: a name on the left, a button showing the value that steps it.
struct Row {
  std::string label;
  tw::Ref<tw::Text> name;
  tw::Ref<tw::Button> button;
  tw::Ref<tw::Text> value;
  std::function<void()> step;
  std::function<std::string()> shown;
};

/// Where a row's parts go and how large they are.
struct RowLook {
  tw::Vector2 nameAt, nameSize;
  float nameFont = 38;
  tw::Vector2 valueAt, valueSize;
  float valueFont = 34;
};

/// Builds a row's name and value button under `page`; the button's clicks go to the caller.
Row MakeRow(tw::Transform* page, const std::string& label, const RowLook& look, std::function<void()> step,
            std::function<std::string()> shown);

/// Presses the button of the row labelled `label` among `rows`; false when there is none or it
/// cannot be pressed.
template <class R>
bool PressRow(std::vector<R>& rows, const std::string& label) {
  for (R& r : rows) {
    if (r.label != label) continue;
    if (tw::Button* b = r.button.Get(); b != nullptr && b->IsInteractable()) {
      b->Press();
      return true;
    }
  }
  return false;
}

/// The term of a row's label: ("Settings_", "Master volume") -> "Settings_MasterVolume".
std::string RowTerm(std::string_view prefix, const std::string& label);

/// Edits a copy of the current settings and applies it (saved and in use at once).
void Change(const std::function<void(GameSettings&)>& edit);
std::string OnOff(bool on);

}  // namespace settings_ui
