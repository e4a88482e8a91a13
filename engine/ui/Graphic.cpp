/*
 * Caches the object's RectTransform at Awake, so rectTransform() returns null before that has run.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace tw {

void Graphic::Awake() {
  rect_ = gameObject().GetComponent<RectTransform>();
  if (rect_ == nullptr) rect_ = gameObject().AddComponent<RectTransform>();
}

}  // namespace tw
