#pragma once
#include <nlohmann/json.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

class PickupRun;

/// Anything lying on the ground that the character can pick up: experience gems, gold and the
/// consumable items of broken containers. Its object carries the tag "Item". When the pickup
/// radius (ItemCollider) touches it, it starts to fly: first briefly away from the character,
/// then faster and faster towards it, and it is collected when it arrives.
class Item : public tw::Component {
 public:
  enum class ItemKind { EXP = 0, GOLD = 1, MAGNET = 2, BOMB = 3, POISON = 4, MEAT = 5, LAST = 6 };

  /// Speed gained per second while flying, and the highest flying speed.
  static constexpr float accel = 20;
  static constexpr float terminalSpeed = 10;
  /// The flight starts at this speed: negative, so the pickup first backs away.
  static constexpr float kStartSpeed = -5;
  /// Closer than this to the character the pickup has arrived.
  static constexpr float kArrival = 0.5f;
  /// Gold a gold pickup is worth, before the run's gold factor.
  static constexpr int kGold = 15;

  ItemKind kind = ItemKind::EXP;
  /// A container has been broken open; gems do not use it.
  bool isRevealed = false;
  /// Flying to the character.
  bool isEating = false;
  /// Current flying speed factor.
  float speed = 0;
  /// Experience a gem is worth.
  float exp = 1;
  TW_SETTINGS(kind, isRevealed)

  /// Starts the flight, unless the pickup is already flying.
  void Eat();

 protected:
  void Update() override;

 private:
  /// Collection on arrival, by kind.
  void Arrive(PickupRun& run);
  /// A collected container goes back to the container pool; anything else leaves the ground.
  void ReturnToPool(PickupRun& run);
};

/// Item kinds in templates are written by name ("GOLD"); a plain number is read too.
void from_json(const nlohmann::json& j, Item::ItemKind& kind);
/// The name a template writes for the kind ("GOLD"); "LAST" for a value outside the kinds.
const char* ItemKindName(Item::ItemKind kind);
