#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace settings_ui {

/// A settings button: the panel button sprites, a centred bold label (written to `label`).
tw::Button* MakeButton(const std::string& name, tw::Transform* parent, tw::Vector2 at, tw::Vector2 size, const std::string& text,
                       float fontSize, tw::Text** label);

}  // namespace settings_ui
