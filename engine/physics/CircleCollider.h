#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

/// A circle trigger collider. Its world radius is `radius` times the larger of the object's world
/// x and y scale; its centre is `offset` carried through the object's transform. Contacts are
/// raised for new overlaps only; disabling it, or deactivating its object, forgets its contacts,
/// so enabling it again makes every overlap it still has a new contact.
class CircleCollider : public Component {
 public:
  CircleCollider();
  ~CircleCollider() override;

  float radius = 0.5f;
  Vector2 offset;
  bool isTrigger = true;
  /// Its collision layer, 0 to 31; 0 is "Default". It only ever pairs with colliders on layers
  /// that its layer meets (Physics::IgnoreLayerCollision); by default every layer meets every
  /// layer. A value outside 0 to 31 pairs with nothing. In templates a number or a layer's name
  /// (Physics::SetLayerName); a bad one is logged and leaves the layer as it was.
  int layer = 0;
  void ReadSettings(SettingsReader& r) override;

  Vector2 WorldCenter() const;
  float WorldRadius() const;
  /// The collider's id in the trigger pass while it is enabled on an active object, else -1.
  int64_t proxyId() const { return slot_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  int64_t slot_ = -1;
  uint32_t enables_ = 0;  ///< counts Physics::Add, to tell a collider switched off and on again
};

}  // namespace tw
