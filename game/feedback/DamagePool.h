#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"

class DamageNumber;

/// The run's floating damage numbers: a fixed pool made when the pool is first updated and
/// recycled for good. The pool's object is a rectangle filling a canvas of its own; each number
/// follows the world point it was placed at. When every number is on show, a hit shows none.
class DamagePool : public tw::Component {
 public:
  static constexpr int kSize = 300;

  /// The damage number template: a text with a DamageNumber.
  tw::TemplateRef damagePrefab;
  TW_SETTINGS(damagePrefab)

  /// Free numbers, and those on show.
  std::vector<tw::Ref<tw::GameObject>> pool;
  std::vector<tw::Ref<tw::GameObject>> usingObj;

  /// The pool of the running scene; empty before it is first updated and after it is gone.
  static inline tw::Ref<DamagePool> Instance;

  /// The first free number, now active and on show; null when all are in use.
  tw::GameObject* Get();
  /// Puts a number back: inactive and free.
  void EndUsing(tw::GameObject* obj);
  /// A free number of the running pool, or null (no pool, or all in use).
  static DamageNumber* NewNumber();

 protected:
  void Start() override;
};
