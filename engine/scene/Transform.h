#pragma once
#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Math.h"

namespace tw {

class GameObject;
class World;

/// Position, rotation about z (degrees) and scale of an object, relative to its parent, with the
/// world values derived and cached behind a dirty flag. Owned by its GameObject.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  float localRotation() const { return localRotation_; }  ///< degrees about z
  void SetLocalRotation(float degrees);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);

  Vector3 position() const;
  void SetPosition(Vector3 p);
  float rotation() const;  ///< world rotation, degrees about z
  void SetRotation(float degrees);
  Vector3 lossyScale() const;  ///< world scale (the product of the scales up the hierarchy)
  void Translate(Vector3 delta) { SetPosition(position() + delta); }

  /// Local point to world and back (z passes through as an offset).
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  /// Direction of the local x axis in the world (unit length).
  Vector2 right() const;

  Transform* parent() const { return parent_; }
  /// Re-parents; with `worldPositionStays` the world position, rotation and scale are kept,
  /// otherwise the local values are kept. Null makes it a root. Refuses to parent into itself.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  /// Room for `count` children in all, so that pooled objects parented here in play (effects
  /// following an enemy) do not allocate.
  void ReserveChildren(int count) { children_.reserve(static_cast<size_t>(std::max(count, 0))); }
  int childCount() const { return static_cast<int>(children_.size()); }
  /// `index` is below childCount().
  Transform* GetChild(int index) const {
    TW_ASSERT(index >= 0 && index < childCount(), "a child index is below the child count");
    return children_[static_cast<size_t>(index)];
  }
  const std::vector<Transform*>& children() const { return children_; }
  /// Finds a descendant by path of names separated by '/', e.g. "Canvas/Timer".
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform* ancestor) const;

 private:
  friend class tw::World;
  struct WorldValues {
    float a = 1, b = 0, c = 0, d = 1;  // linear part: x' = a*x + c*y, y' = b*x + d*y
    Vector3 t;
    float rotation = 0;
    Vector3 scale{1, 1, 1};
  };
  const WorldValues& world() const;
  void MarkDirty();
  /// Takes `child` out of this transform's children; it must be one of them.
  void Unlist(const Transform* child);

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  float localRotation_ = 0;
  Vector3 localScale_{1, 1, 1};
  mutable WorldValues world_;
  mutable bool dirty_ = true;
};

}  // namespace tw
