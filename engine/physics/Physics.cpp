#include "engine/physics/Physics.h"

#include <algorithm>
#include <stdexcept>

#include "engine/physics/CircleCollider.h"
#include "engine/scene/GameObject.h"

namespace tw {
namespace {

// Counted by construction rather than by enabling: pooled objects wait switched off, and the
// buffers should be ready for them before they all come into play.
size_t population = 0;

// A template's "layer": a number from 0 to 31 or the name of a layer.
struct LayerSetting {
  int value;
};

void from_json(const Json& j, LayerSetting& out) {
  if (j.is_number_integer()) {
    const auto n = j.get<int64_t>();
    if (n < 0 || n >= Physics::kLayerCount) {
      throw std::out_of_range(std::to_string(n) + " is not a layer (0 to 31)");
    }
    out.value = static_cast<int>(n);
  } else if (j.is_string()) {
    const std::string& name = j.get_ref<const std::string&>();
    const int n = Physics::NameToLayer(name);
    if (n < 0) throw std::invalid_argument("no layer is named \"" + name + "\"");
    out.value = n;
  } else {
    throw std::invalid_argument(std::string("expected a layer's number or name, got ") +
                                j.type_name());
  }
}

bool InRange(int layer) { return layer >= 0 && layer < Physics::kLayerCount; }

}  // namespace

CircleCollider::CircleCollider() { ++population; }
CircleCollider::~CircleCollider() { --population; }

void CircleCollider::ReadSettings(SettingsReader& r) {
  r.Field("radius", radius);
  r.Field("offset", offset);
  r.Field("isTrigger", isTrigger);
  LayerSetting l{layer};
  r.Field("layer", l);
  layer = l.value;
}

Vector2 CircleCollider::WorldCenter() const { return transform().TransformPoint(Vector3(offset)); }

float CircleCollider::WorldRadius() const {
  const Vector3 s = transform().lossyScale();
  return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

void CircleCollider::OnEnable() { Physics::Get().Add(this); }
void CircleCollider::OnDisable() { Physics::Get().Remove(this); }

Physics& Physics::Get() {
  static Physics instance;
  return instance;
}

size_t Physics::ColliderPopulation() { return population; }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!InRange(a) || !InRange(b)) return;
  TriggerPass& pass = Get().pass_;
  LayerMatrix layers = pass.Layers();
  layers.Ignore(static_cast<uint32_t>(a), static_cast<uint32_t>(b), ignore);
  pass.SetLayers(layers);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  if (!InRange(a) || !InRange(b)) return true;
  return !Get().pass_.Layers().Meet(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

void Physics::SetLayerName(int layer, std::string_view name) {
  if (InRange(layer)) Get().layerNames_[static_cast<size_t>(layer)] = name;
}

int Physics::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  const auto& names = Get().layerNames_;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string Physics::LayerToName(int layer) {
  return InRange(layer) ? Get().layerNames_[static_cast<size_t>(layer)] : std::string();
}

void Physics::ResetLayers() {
  Physics& p = Get();
  p.pass_.SetLayers(LayerMatrix{});
  p.layerNames_ = {"Default"};
}

void Physics::ReserveAhead() {
  if (population <= reservedFor_) return;
  // Half as much again, so a pool or two added later in the scene still fits.
  reservedFor_ = population + population / 2;
  slots_.reserve(reservedFor_);
  stepped_.reserve(reservedFor_);
  free_.reserve(reservedFor_);
  proxies_.reserve(reservedFor_);
  newPairs_.reserve(reservedFor_);
  pass_.Reserve(reservedFor_);
}

void Physics::Add(CircleCollider* c) {
  if (c->slot_ >= 0) return;
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
    slots_[slot] = c;
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back(c);
  }
  c->slot_ = slot;
  ++c->enables_;
  ++count_;
}

void Physics::Remove(CircleCollider* c) {
  if (c->slot_ < 0) return;
  const uint32_t slot = static_cast<uint32_t>(c->slot_);
  pass_.Forget(slot);
  slots_[slot] = nullptr;
  free_.push_back(slot);
  c->slot_ = -1;
  --count_;
}

void Physics::Step() {
  // Only here, before the pass: contact callbacks may make new colliders, and growing
  // newPairs_ under the loop that hands its pairs out would pull it from under that loop.
  ReserveAhead();
  proxies_.clear();
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    const CircleCollider* c = slots_[i];
    if (c == nullptr) continue;
    const Vector2 p = c->WorldCenter();
    // A negative layer becomes one far out of range, which pairs with nothing.
    proxies_.push_back({i, p.x, p.y, c->WorldRadius(), static_cast<uint32_t>(c->layer)});
  }
  // The callbacks below may disable a collider and enable another that takes its slot; the
  // pairs found belong to the colliders as they were when the pass ran.
  stepped_.resize(slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    stepped_[i] = {slots_[i], slots_[i] != nullptr ? slots_[i]->enables_ : 0};
  }
  newPairs_.clear();
  pass_.Step(proxies_, newPairs_);
  // Contacts go out one after another. A collider that an earlier contact's callbacks switched
  // off or destroyed (an enemy killed by the first of two hits this frame, a gem already eaten)
  // hears of no later one, and nobody hears of it: otherwise the same death or pick-up would run
  // twice.
  auto live = [this](uint32_t id) {
    if (id >= stepped_.size() || id >= slots_.size()) return false;
    const CircleCollider* c = stepped_[id].collider;
    return c != nullptr && slots_[id] == c && c->enables_ == stepped_[id].enables &&
           !c->destroying_ && !c->gameObject().destroying();
  };
  auto tell = [](GameObject& o, CircleCollider& other) {
    const auto& comps = o.components();
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (c->destroying_ || o.destroying()) continue;
      c->OnTriggerEnter(other);
    }
  };
  for (const TriggerPair& pair : newPairs_) {
    if (!live(pair.a) || !live(pair.b)) continue;
    CircleCollider* a = stepped_[pair.a].collider;
    CircleCollider* b = stepped_[pair.b].collider;
    tell(a->gameObject(), *b);
    // Both sides are told of a contact that began, unless the first side's callbacks switched
    // the second one's collider off or destroyed it.
    if (live(pair.b)) tell(b->gameObject(), *a);
  }
}

void Physics::Clear() {
  for (CircleCollider* c : slots_) {
    if (c != nullptr) c->slot_ = -1;
  }
  slots_.clear();
  stepped_.clear();
  free_.clear();
  count_ = 0;
  pass_.Clear();
}

bool Physics::Touching(const CircleCollider* a, const CircleCollider* b) const {
  if (a->slot_ < 0 || b->slot_ < 0) return false;
  return pass_.Contains(static_cast<uint32_t>(a->slot_), static_cast<uint32_t>(b->slot_));
}

void Physics::Overlapping(const CircleCollider* c, std::vector<CircleCollider*>& out) const {
  if (c->slot_ < 0) return;
  const uint32_t id = static_cast<uint32_t>(c->slot_);
  for (const TriggerPair& p : pass_.Pairs()) {
    const uint32_t other = p.a == id ? p.b : (p.b == id ? p.a : UINT32_MAX);
    if (other != UINT32_MAX && other < slots_.size() && slots_[other] != nullptr) {
      out.push_back(slots_[other]);
    }
  }
}

}  // namespace tw
