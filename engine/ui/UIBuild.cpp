/*
 * Builds UI objects from code: each object is created in the World, given a RectTransform and
 * placed, then passed to AddImage or AddText for its graphic. MakeCanvas makes the root that the
 * others are parented under.
 */
#include "engine/ui/UIBuild.h"

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace tw::ui {

GameObject* Make(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
  GameObject* o = World::Get().Create(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return o;
}

GameObject* Stretch(const std::string& name, Transform* parent, float inset) {
  GameObject* o = World::Get().Create(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->Stretch();
  rt->SetOffsetMin({inset, inset});
  // The maximum offset is negative because it is measured from the parent's far corner: an inset
  // of 10 in a parent 200 wide spans 10 to 190.
  rt->SetOffsetMax({-inset, -inset});
  return o;
}

Image* AddImage(GameObject* o, const Sprite* sprite, Color color) {
  auto* img = o->AddComponent<Image>();
  img->sprite = sprite;
  img->color = color;
  return img;
}

Text* AddText(GameObject* o, const std::string& text, float size, TextAnchor align, Color color, bool bold) {
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = align;
  t->color = color;
  t->bold = bold;
  // UISystem::RaycastIndex skips graphics without this flag, so a press on a label reaches the
  // image behind it.
  t->raycastTarget = false;
  return t;
}

GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
  GameObject* o = World::Get().Create(name);
  o->AddComponent<RectTransform>()->Stretch();
  o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  return o;
}

}  // namespace tw::ui
