#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"

class ActiveItem;

/// The pool of containers, on the scene object named "ActiveItemPool": 30 made once, inactive,
/// as its children.
class ActiveItemPool : public tw::Component {
 public:
  static constexpr int kSize = 30;
  tw::TemplateRef itemPrefab;
  TW_SETTINGS(itemPrefab)

  std::vector<tw::Ref<ActiveItem>> pool;
  std::vector<tw::Ref<ActiveItem>> usingObj;
  static inline tw::Ref<ActiveItemPool> Instance;

  /// The first free container, active and closed with a fresh content; null when none is free.
  ActiveItem* Get();
  /// Back to the free list, inactive. One not in play is left alone.
  void EndUsing(ActiveItem* obj);

 protected:
  void Awake() override;
};
