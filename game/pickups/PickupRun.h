#pragma once
#include "engine/scene/CurrentInstance.h"

class ActiveItemPool;
class Item;
class Player;

/// What a pickup needs of the run it lies in: the player it flies to, the run's experience
/// factor, the item slots and the container pool, and where it is collected. The run driver
/// implements it and names itself the current run when it starts; pickups never see the driver.
class PickupRun : public tw::CurrentInstance<PickupRun> {
 public:
  virtual ~PickupRun() = default;

  /// The run's player, if there is one.
  virtual Player* PlayerOfRun() const = 0;
  /// The run's factor on the experience a gem gives.
  virtual float ExpFactor() const = 0;
  /// A pickup reached the character: gold pays, a gem goes back to its pool, an item goes into
  /// the slots.
  virtual void ItemGot(Item* i) = 0;
  /// The item slots are idle (no slot animation runs), so a consumable can be picked up.
  virtual bool ItemSlotsIdle() const = 0;
  /// The pool the run's containers come from, if there is one.
  virtual ActiveItemPool* ContainerPool() const = 0;
  /// A weapon broke a container open.
  virtual void ContainerOpened() = 0;
};
