#include "game/screens/CollectionTile.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/CollectionSceneManager.h"

void CollectionTile::Awake() {
  if (auto* b = gameObject().GetComponent<tw::Button>()) b->onClick.AddListener([this] { SelectButton(); });
}

void CollectionTile::SelectButton() {
  if (CollectionSceneManager* m = manager.Get()) m->Select(this);
}

void CollectionTile::Select() {
  tw::GameObject* light = selectedLight.Get();
  if (light == nullptr) return;
  if (auto* image = light->GetComponent<tw::Image>()) image->SetEnabled(true);
  if (auto* rt = light->GetComponent<tw::RectTransform>()) rt->anchoredPosition = {0, 15};
}

void CollectionTile::Unselect() {
  tw::GameObject* light = selectedLight.Get();
  if (light == nullptr) return;
  if (auto* image = light->GetComponent<tw::Image>()) image->SetEnabled(false);
  if (auto* rt = light->GetComponent<tw::RectTransform>()) rt->anchoredPosition = {0, 0};
}

void CollectionTile::Lock(bool isLocked) {
  locked = isLocked;
  if (tw::GameObject* l = lockicon.Get()) l->SetActive(isLocked);
  if (tw::GameObject* i = icon.Get()) i->SetActive(!isLocked);
}

void CollectionTile::SetImage(const tw::Sprite* picture) {
  tw::GameObject* i = icon.Get();
  if (i == nullptr) return;
  auto* image = i->GetComponent<tw::Image>();
  if (picture == nullptr) {
    if (image != nullptr) image->sprite = nullptr;
    i->SetActive(false);
    return;
  }
  if (image != nullptr) image->sprite = picture;
  const tw::Vector2 size = picture->Size();
  tw::Transform& t = i->transform();
  t.SetLocalScale({0.75f * size.x, 0.75f * size.y, 1});
  if (size.y > 2.3f) {
    if (auto* rt = i->GetComponent<tw::RectTransform>()) rt->anchoredPosition.y += 120;
  } else if (size.y < 0.6f) {
    t.SetLocalScale({2 * size.x, 2 * size.y, 1});
  }
  i->SetActive(true);
}
