// The run driver's consumable items: containers in the field and the two HUD item slots.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/schedule/Routine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "game/profile/RunTape.h"
#include "game/pickups/ActiveItem.h"
#include "game/pickups/ActiveItemPool.h"
#include "game/run/GameManager.h"
#include "game/settings/ScreenFlash.h"
#include "game/player/Player.h"
#include "game/weapons/Projectile.h"

namespace {
using Kind = Item::ItemKind;
// UseItem counts by using the kind as an index, so the array must reach as far as LAST.
static_assert(std::tuple_size_v<decltype(LootCounts::itemsUsed)> == static_cast<size_t>(Kind::LAST) + 1,
              "one count per item kind");

/// The centre of a UI object's last drawn rectangle, in canvas units.
tw::Vector2 ScreenCentre(const tw::GameObject& o) {
  const tw::RectTransform* rt = o.GetComponent<tw::RectTransform>();
  if (rt == nullptr) return {};
  const tw::Rect& r = rt->screenRect();
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}
}  // namespace

// Puts the items back to a run's start. The poison weapon and the bomb are made once here,
// switched off, and reused by each later use; if a prefab is missing, its reference stays null and
// DoPoison or DoBomb gives no effect beyond its sound.
void GameManager::ResetItems() {
  itemCurrentCool = itemCool;
  for (tw::Ref<tw::GameObject>* made : {&poisonWeapon, &bombObject}) {
    if (*made) tw::Destroy(made->Get());
    made->Reset();
  }
  if (tw::GameObject* o = tw::Templates::Instantiate(poisonWeaponPrefab)) {
    o->SetActive(false);
    poisonWeapon = o;
  }
  if (tw::GameObject* o = tw::Templates::Instantiate(bombPrefab)) {
    o->SetActive(false);
    bombObject = o;
  }
  itemOwned.clear();
  // The queue peaks at three, when a pickup arrives with both slots full and UseItem takes one out
  // at once, so this room is enough.
  itemOwned.reserve(4);
  // One place per picture: 0 is free and hidden, 1 is at the item 1 button, 2 is at the item 2
  // button and 3 is on its way out.
  itemImagesPosition = {0, 0, 0, 0};
  for (const tw::Ref<tw::Image>& image : itemImages) {
    if (image) image->gameObject().SetActive(false);
  }
  itemAvailable = true;
  itemPool = ActiveItemPool::Instance.Get();
  if (tw::GameObject* holder = tw::World::Get().Find("ActiveItemPool")) itemPool = holder->GetComponent<ActiveItemPool>();
  // Has to follow the choice of pool above, since SpawnItem does nothing without one.
  for (int i = 0; i < initialItem; ++i) SpawnItem();
}

// Puts one container at a random angle around the player, a whole number of units away and at
// least 10. If the pool has none to give, this spawn is simply dropped.
void GameManager::SpawnItem() {
  ActiveItemPool* pool = itemPool.Get();
  ActiveItem* item = pool != nullptr ? pool->Get() : nullptr;
  if (item == nullptr) return;
  const float r = static_cast<float>(tw::Random::Range(10, 20));
  const float a = tw::Random::Range(0.0f, 2 * tw::kPi);
  const tw::Vector3 h = playerParent ? playerParent->transform().position() : tw::Vector3{};
  item->transform().SetPosition({h.x + r * std::cos(a), h.y + r * std::sin(a), 0});
}

// A container can give the picture of any kind through SpriteAt, so the first live one found,
// waiting or in use, will do. Null if there is none.
const tw::Sprite* GameManager::ItemSprite(Item::ItemKind kind) const {
  const ActiveItemPool* pool = itemPool.Get();
  if (pool == nullptr) return nullptr;
  for (const auto* list : {&pool->pool, &pool->usingObj}) {
    for (const tw::Ref<ActiveItem>& c : *list) {
      if (const ActiveItem* item = c.Get()) return item->SpriteAt(static_cast<int>(kind));
    }
  }
  return nullptr;
}

// The queue runs oldest first: index 0 is shown at slot 2 and index 1 at slot 1. A third item
// pushes the oldest out and uses it at once, without asking itemAvailable, so a pickup during an
// animation still counts.
void GameManager::AddItemToQueue(Item* item) {
  if (item == nullptr) return;
  itemOwned.push_back(item->kind);
  PlayEffect("item");
  const tw::Sprite* picture = ItemSprite(item->kind);
  switch (itemOwned.size()) {
    case 1:
      MoveItemImage(picture, 0, 2);
      break;
    case 2:
      MoveItemImage(picture, 0, 1);
      break;
    default:
      // The order matters, because MoveItemImage finds a picture by the place it is in. Moving 1
      // to 2 first would leave two pictures at 2, and the next move could send the wrong one out.
      MoveItemImage(nullptr, 2, 3);
      MoveItemImage(nullptr, 1, 2);
      MoveItemImage(picture, 0, 1);
      UseItem(0);
      break;
  }
}

// Uses the older item. With a magnet and a bomb held, the magnet is used, and the bomb becomes
// index 0 and slides from slot 1 to slot 2. With one item held, the second move finds no picture.
void GameManager::Item2Pressed() {
  if (!itemAvailable || itemOwned.empty()) return;
  MoveItemImage(nullptr, 2, 3);
  MoveItemImage(nullptr, 1, 2);
  UseItem(0);
}

// Needs two items, since a single one stands at slot 2. The older item and its picture stay where
// they are.
void GameManager::Item1Pressed() {
  if (!itemAvailable || itemOwned.size() < 2) return;
  MoveItemImage(nullptr, 1, 3);
  UseItem(1);
}

void GameManager::MoveItemImage(const tw::Sprite* sprite, int from, int to) {
  if (tw::DebugLogRead()) {
    tw::LogDebug("move " + (sprite != nullptr ? sprite->name : std::string("none")) + " from " + std::to_string(from) +
                 " to " + std::to_string(to));
  }
  // Both slots are locked even if no picture is found below. The extra 0.02 s lets a leaving
  // picture get back to place 0 before the next press is taken.
  itemAvailable = false;
  Invoke(&GameManager::EnableItem, itemAnimationDuration + 0.02f);

  const int count = static_cast<int>(std::min(itemImages.size(), itemImagesPosition.size()));
  int index = -1;
  for (int i = count - 1; i >= 0 && index < 0; --i) {
    if (itemImagesPosition[static_cast<size_t>(i)] == from) index = i;
  }
  if (index < 0 && from == 0) {
    // Every picture is busy: the one leaving is taken for the new item, and must not be hidden
    // by its own pending end.
    for (int i = count - 1; i >= 0 && index < 0; --i) {
      if (itemImagesPosition[static_cast<size_t>(i)] == 3) index = i;
    }
    if (index >= 0 && itemImageHide_[static_cast<size_t>(index)]) {
      StopCoroutine(itemImageHide_[static_cast<size_t>(index)]);
      itemImageHide_[static_cast<size_t>(index)] = {};
    }
  }
  if (index < 0) return;
  tw::Image* image = itemImages[static_cast<size_t>(index)].Get();
  if (image == nullptr) return;
  tw::GameObject& picture = image->gameObject();
  tw::Transform& t = picture.transform();

  // The pictures' parent covers the canvas, so its centre is where the player stands.
  tw::Vector2 target;
  // A move to 3 also gets the slot 2 target here but does not use it: the leaving branch works
  // from the picture's own position.
  if (const tw::Button* slot = (to == 1 ? item1Button : item2Button).Get()) {
    const tw::Transform* parent = t.parent();
    const tw::Vector2 origin = parent != nullptr ? ScreenCentre(parent->gameObject()) : tw::Vector2{};
    target = ScreenCentre(slot->gameObject()) - origin;
    // Screen units to the canvas's own, which the UI scale makes larger or smaller.
    const auto* box = parent != nullptr ? parent->gameObject().GetComponent<tw::RectTransform>() : nullptr;
    // At a scale of 1.5, a distance of 300 on screen becomes 200 canvas units. The check keeps a
    // scale of 0 from being divided by.
    if (box != nullptr && box->screenScale().x > 0 && box->screenScale().y > 0) {
      target = {target.x / box->screenScale().x, target.y / box->screenScale().y};
    }
  }

  // A picture taken over in mid-move would otherwise be pulled by its old tweens and the new ones
  // together.
  tw::Tweens::KillAll(&picture);
  if (from == 0) {
    // Colour and scale are set afresh because a picture that left before ended half faded and at
    // 1.5 times its size.
    picture.SetActive(true);
    image->color = {1, 1, 1, 1};
    image->sprite = sprite;
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale({0.5f, 0.5f, 1});
    tw::Tweens::Move(t, {target.x, target.y, 0}, itemAnimationDuration, true).SetEase(tw::Ease::OutQuad);
    tw::Tweens::Scale(t, {1, 1, 1}, itemAnimationDuration);
    itemImagesPosition[static_cast<size_t>(index)] = to;
  } else if (from == 1 && to == 2) {
    tw::Tweens::Move(t, {target.x, target.y, 0}, itemAnimationDuration, true).SetEase(tw::Ease::OutQuad);
    itemImagesPosition[static_cast<size_t>(index)] = 2;
  } else {
    // Leaving starts from wherever the picture is now, even partway to its slot. The place stays 3
    // until the coroutine frees it, so an ordinary search for a free picture passes it over.
    const tw::Vector3 at = t.localPosition();
    tw::Tweens::Move(t, {at.x - 250, at.y, 0}, itemAnimationDuration, true);
    tw::Tweens::Scale(t, {1.5f, 1.5f, 1}, itemAnimationDuration);
    tw::Tweens::Fade(image, 0.5f, itemAnimationDuration);
    itemImagesPosition[static_cast<size_t>(index)] = to;
    itemImageHide_[static_cast<size_t>(index)] = StartCoroutine(SetItemImagePositionZero(index));
  }
}

tw::Routine GameManager::SetItemImagePositionZero(int index) {
  co_await tw::WaitForSeconds{itemAnimationDuration};
  const auto i = static_cast<size_t>(index);
  // The handle is dropped as the wait ends, so a later reuse of this picture does not try to stop
  // a finished routine.
  itemImageHide_[i] = {};
  itemImagesPosition[i] = 0;
  if (tw::Image* image = itemImages[i].Get()) image->gameObject().SetActive(false);
}

void GameManager::EnableItem() { itemAvailable = true; }

void GameManager::UseItem(int index) {
  if (index < 0 || index >= static_cast<int>(itemOwned.size())) return;
  // The kind is copied before the erase, which moves the later entries down and would leave a
  // reference showing another item.
  const Kind k = itemOwned[static_cast<size_t>(index)];
  if (tw::DebugLogRead()) tw::LogDebug("use " + std::to_string(index) + " " + ItemKindName(k));
  itemOwned.erase(itemOwned.begin() + index);
  switch (k) {
    case Kind::MAGNET:
      DoMagnet();
      break;
    case Kind::BOMB:
      DoBomb();
      break;
    case Kind::POISON:
      DoPoison();
      break;
    case Kind::MEAT:
      DoMeat();
      break;
    default:
      break;
  }
  // Counted whatever the effect did, so a bomb with no bomb object still adds one.
  loot.itemsUsed[static_cast<size_t>(k)] += 1;
  if (tw::DebugLogRead()) tw::LogDebug("used " + std::to_string(index) + " " + ItemKindName(k));
}

void GameManager::DoMagnet() {
  PlaySound("item_magnet");
  for (const tw::Ref<EXP>& g : EXPs) {
    if (EXP* gem = g.Get()) gem->Eat();
  }
}

void GameManager::DoBomb() {
  PlayEffect("space_warp");
  tw::GameObject* bomb = bombObject.Get();
  if (bomb == nullptr) return;
  const tw::Vector3 h = playerParent ? playerParent->transform().position() : tw::Vector3{};
  // The place is taken once, at the moment of use; nothing here moves the bomb along with the
  // player afterwards.
  bomb->transform().SetPosition(h);
  bomb->SetActive(true);
  if (Projectile* p = bomb->GetComponent<Projectile>()) p->Activate(kBombSeconds, nullptr);
  ScreenFlash::Show(ScreenFlash::Kind::Bomb);
  // The one bomb object is shared, so a second bomb used halfway through the first would be
  // switched off after half its time if the earlier end were left pending.
  CancelInvoke(&GameManager::EndBomb);
  Invoke(&GameManager::EndBomb, kBombSeconds);
}

void GameManager::EndBomb() {
  if (tw::GameObject* bomb = bombObject.Get()) bomb->SetActive(false);
}

void GameManager::DoPoison() {
  PlaySound("item_poison");
  Player* p = player.Get();
  if (p == nullptr || !poisonWeapon) return;
  // The routine runs on the driver, not on the player, and is handed the one shared weapon object
  // made in ResetItems.
  StartCoroutine(p->AddItemWeapon(poisonWeapon, kPoisonSeconds));
}

void GameManager::DoMeat() {
  PlaySound("item_meat");
  if (Player* p = player.Get()) p->AddHP(kMeatHeal);
}

void GameManager::ReadItemKeys() {
  // The slot 2 key (Q unless rebound) or a controller's left shoulder presses slot 2 (the older
  // item, on the left); the slot 1 key (E) or the right shoulder presses slot 1. Only while the
  // run is moving: a panel has its own keys.
  if (tw::Time::timeScale == 0) return;
  RunTape& tape = RunTape::Get();
  // The tape's answer decides, not the key itself. If both slots are pressed in one frame, slot 2
  // goes first and locks the items, so the slot 1 press is ignored.
  if (tape.Flag(RunTape::Kind::ItemKey2, tw::Input::ActionDown(tw::Action::Item2) || tw::Input::GetKeyDown(tw::Key::PadLeftShoulder))) {
    Item2Pressed();
  }
  if (tape.Flag(RunTape::Kind::ItemKey1, tw::Input::ActionDown(tw::Action::Item1) || tw::Input::GetKeyDown(tw::Key::PadRightShoulder))) {
    Item1Pressed();
  }
}
