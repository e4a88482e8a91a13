#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"

namespace tw {

class GameObject;
class Image;
class RectTransform;
class Transform;

/// Small helpers for building UI in code (engine dialogs, the demo scene, tests).
namespace ui {

/// The ink of a label on the standard button face ("UI/Button"): dark, since the face is light.
inline constexpr Color kButtonInk{0.231f, 0.141f, 0.071f, 1};

/// A UI object under `parent` with a RectTransform: fixed size `size` at `position` from the
/// anchor point (anchorMin == anchorMax == anchor, pivot in the middle).
GameObject* Make(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size);
/// A UI object stretched over its parent, inset by `inset` on every side.
GameObject* Stretch(const std::string& name, Transform* parent, float inset = 0);
Image* AddImage(GameObject* o, const Sprite* sprite, Color color = Color::White());
Text* AddText(GameObject* o, const std::string& text, float size, TextAnchor align = TextAnchor::MiddleCenter,
              Color color = Color::White(), bool bold = false);
/// A root object with a Canvas of this sorting order.
GameObject* MakeCanvas(const std::string& name, int sortingOrder);

}  // namespace ui
}  // namespace tw
