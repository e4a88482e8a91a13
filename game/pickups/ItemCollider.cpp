#include "game/pickups/ItemCollider.h"

#include "engine/physics/CircleCollider.h"
#include "engine/scene/GameObject.h"
#include "game/pickups/Item.h"
#include "game/player/Player.h"

void ItemCollider::OnTriggerEnter(tw::CircleCollider& other) {
  const tw::GameObject& o = other.gameObject();
  if (!o.CompareTag("Item")) return;
  Item* item = o.GetComponent<Item>();
  if (item == nullptr) return;
  // An unbroken container lies in the way like any other object.
  if (item->kind == Item::ItemKind::EXP || item->isRevealed) item->Eat();
}
