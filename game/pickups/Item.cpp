/*
 * Moves a touched pickup to the player and settles what happens when it gets there. Eat starts the
 * flight, Update steers it each frame towards the player's present position, and Arrive hands it
 * to the current PickupRun. Without a run or a player the flight pauses with its state kept. The
 * file also converts item kinds to and from the names used in templates.
 */
#include "game/pickups/Item.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "game/pickups/ActiveItem.h"
#include "game/pickups/ActiveItemPool.h"
#include "game/pickups/PickupRun.h"
#include "game/player/Player.h"

namespace {
// Indexed by the enum's value, so the order must follow ItemKind; the assert below checks only the
// count.
constexpr const char* kKindNames[] = {"EXP", "GOLD", "MAGNET", "BOMB", "POISON", "MEAT", "LAST"};
constexpr int kKindCount = static_cast<int>(std::size(kKindNames));
static_assert(kKindCount == static_cast<int>(Item::ItemKind::LAST) + 1, "one name per item kind, LAST included");
}  // namespace

const char* ItemKindName(Item::ItemKind kind) {
  const int v = static_cast<int>(kind);
  return v >= 0 && v < kKindCount ? kKindNames[v] : "LAST";
}

void from_json(const nlohmann::json& j, Item::ItemKind& kind) {
  if (j.is_number_integer()) {
    const int v = j.get<int>();
    // LAST passes as 6, while 7 or -1 throws.
    if (v < 0 || v >= kKindCount) throw std::invalid_argument("no item kind " + std::to_string(v));
    kind = static_cast<Item::ItemKind>(v);
    return;
  }
  const std::string name = j.get<std::string>();
  for (int i = 0; i < kKindCount; ++i) {
    if (name == kKindNames[i]) {
      kind = static_cast<Item::ItemKind>(i);
      return;
    }
  }
  throw std::invalid_argument("no item kind \"" + name + "\"");
}

void Item::Eat() {
  // A second contact in mid-flight must not set the speed back to the backward start.
  if (isEating) return;
  speed = kStartSpeed;
  isEating = true;
}

void Item::Update() {
  if (!isEating) return;
  PickupRun* run = PickupRun::Current();
  const Player* p = run != nullptr ? run->PlayerOfRun() : nullptr;
  if (p == nullptr) return;
  const tw::Vector3 at = transform().position();
  const tw::Vector3 to = p->transform().position();
  const tw::Vector2 d{to.x - at.x, to.y - at.y};
  if (d.Magnitude() < kArrival) {
    // Cleared before Arrive, so that an item turned away there can be started again by a later
    // Eat.
    isEating = false;
    Arrive(*run);
    return;
  }
  // d is not normalised: the step shrinks as the pickup closes in, which reads as a swoop.
  const float dt = tw::Time::deltaTime;
  transform().SetPosition({at.x + d.x * speed * dt, at.y + d.y * speed * dt, at.z});
  // From -5 at 20 per second, the speed crosses zero after 0.25 s and reaches the cap of 10 after
  // 0.75 s.
  speed = std::min(speed + accel * dt, terminalSpeed);
}

void Item::Arrive(PickupRun& run) {
  switch (kind) {
    case ItemKind::EXP:
      // Credited before ItemGot, which sends the gem back to its pool; that is why this case skips
      // ReturnToPool.
      if (Player* p = run.PlayerOfRun()) p->EXP += exp * run.ExpFactor();
      run.ItemGot(this);
      break;
    case ItemKind::GOLD:
      run.ItemGot(this);
      ReturnToPool(run);
      break;
    default:
      // While the slots are busy the item stops short; only a new contact with the pickup
      // radius picks it up again.
      if (!run.ItemSlotsIdle()) break;
      run.ItemGot(this);
      ReturnToPool(run);
      break;
  }
}

void Item::ReturnToPool(PickupRun& run) {
  if (auto* container = dynamic_cast<ActiveItem*>(this)) {
    if (ActiveItemPool* pool = run.ContainerPool()) {
      pool->EndUsing(container);
      return;
    }
  }
  gameObject().SetActive(false);
}
