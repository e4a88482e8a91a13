/*
 * Objects are created into objects_, adopted to become active, and their components entered in
 * order_, which the update passes walk with the help of bit sets indexed the same way. Destroying
 * only marks and queues: the passes and searches skip what is marked, and Flush later runs the
 * teardown callbacks, compacts order_ and frees the memory. Callbacks may create or destroy more
 * at almost any point, so loops go by index or over swapped-out lists, and flushing repeats until
 * nothing is queued.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <bit>

namespace tw {

World& World::Get() {
  static World instance;
  return instance;
}

GameObject* World::CreateDetached(std::string name) {
  objects_.push_back(std::make_unique<GameObject>());
  GameObject* o = objects_.back().get();
  o->SetName(std::move(name));
  return o;
}

GameObject* World::Create(std::string name, Transform* parent) {
  GameObject* o = CreateDetached(std::move(name));
  // Parented before adoption, so that activation takes the parent's active state into account.
  // Passing false keeps the local values, which puts the new object at the parent's origin.
  if (parent != nullptr) o->transform().SetParent(parent, false);
  Adopt(o);
  return o;
}

void World::Adopt(GameObject* root) {
  // Mark the whole tree adopted first so that activation sees a complete tree.
  MarkAdoptedTree(root);
  const Transform* p = root->transform().parent();
  root->RefreshActive(p == nullptr || p->gameObject().activeInHierarchy());
}

void World::MarkAdoptedTree(GameObject* o) {
  o->adopted_ = true;
  o->activeInHierarchy_ = false;
  for (Transform* t : o->transform().children()) MarkAdoptedTree(&t->gameObject());
}

void World::MarkDestroyingTree(GameObject* o) {
  o->destroying_ = true;
  for (Transform* t : o->transform().children()) MarkDestroyingTree(&t->gameObject());
}

namespace {
// The upper part of the index picks the word, the low six bits the bit in it: index 70 is bit 6 of
// word 1.
void SetBit(std::vector<uint64_t>& bits, size_t i) { bits[i >> 6] |= uint64_t{1} << (i & 63); }
void ClearBit(std::vector<uint64_t>& bits, size_t i) { bits[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
bool Bit(const std::vector<uint64_t>& bits, size_t i) { return ((bits[i >> 6] >> (i & 63)) & 1) != 0; }
}  // namespace

void World::Register(Component* c) {
  const size_t i = order_.size();
  c->orderIndex_ = static_cast<uint32_t>(i);
  order_.push_back(c);
  const size_t words = (order_.size() + 63) / 64;
  for (auto* bits : {&passBits_.live, &passBits_.started, &passBits_.noUpdate, &passBits_.noLateUpdate}) {
    if (bits->size() < words) bits->resize(words, 0);
    // FlushOnce shrinks order_ but leaves the bits past its new end, so a reused index may still
    // carry those of an earlier component.
    ClearBit(*bits, i);
  }
  if (c->live_) MarkLive(c);
}

void World::MarkLive(Component* c) {
  const size_t i = c->orderIndex_;
  // A component that is not registered yet may hold an index belonging to another; the comparison
  // keeps it from setting that one's bit. Register calls here again once the index is right.
  if (i < order_.size() && order_[i] == c) SetBit(passBits_.live, i);
  if (!c->started_) startPending_ = true;
}

void World::Destroy(GameObject* object) {
  if (object == nullptr || object->destroying_) return;
  // Only the root is queued, since Teardown walks down from it. The marks on the subtree take
  // effect at once, while the callbacks wait for the flush.
  pendingObjects_.emplace_back(object);
  MarkDestroyingTree(object);
}

void World::Destroy(Component* component) {
  if (component == nullptr || component->destroying_) return;
  // live_ stays set until the flush, where TeardownComponent uses it to decide whether OnDisable
  // is due.
  component->destroying_ = true;
  pendingComponents_.emplace_back(component);
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (object == nullptr) return;
  // Made a root first, so that destroying its former parent does not take it along.
  object->transform().SetParent(nullptr, true);
  object->survive_ = true;
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_) {
    if (o->activeInHierarchy() && !o->destroying() && o->name() == name) return o.get();
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (o->activeInHierarchy() && !o->destroying() && o->tag() == tag) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_) {
    if (o->activeInHierarchy() && !o->destroying() && o->tag() == tag) out.push_back(o.get());
  }
  return out;
}

size_t World::NextInPass(size_t i, size_t count, Pass pass) const {
  const PassBits& b = passBits_;
  size_t w = i >> 6;
  const size_t words = (count + 63) / 64;
  uint64_t todo = 0;
  // The mask drops the bits below i in the first word only; later words are taken whole. From
  // index 70, the search starts in word 1 with bits 0 to 5 masked off.
  for (uint64_t from = ~uint64_t{0} << (i & 63); w < words; ++w, from = ~uint64_t{0}) {
    switch (pass) {
      case Pass::Start: todo = b.live[w] & ~b.started[w]; break;
      case Pass::Update: todo = b.live[w] & b.started[w] & ~b.noUpdate[w]; break;
      case Pass::LateUpdate: todo = b.live[w] & b.started[w] & ~b.noLateUpdate[w]; break;
    }
    todo &= from;
    // The last word may also hold bits of components added during the pass, at or past count; the
    // minimum turns such a hit into "none left".
    if (todo != 0) return std::min(count, (w << 6) + static_cast<size_t>(std::countr_zero(todo)));
  }
  return count;
}

void World::UpdatePass() {
  // Components added during this pass start and update from the next frame on.
  const size_t count = order_.size();
  if (startPending_) {
    // Cleared before the loop, so that a component going live during a Start call sets it again
    // and is looked at next frame.
    startPending_ = false;
    for (size_t i = NextInPass(0, count, Pass::Start); i < count; i = NextInPass(i + 1, count, Pass::Start)) {
      // Fetched afresh on each step, because Start may register components and make order_
      // reallocate.
      Component* c = order_[i];
      if (!c->live_) {
        ClearBit(passBits_.live, i);
        continue;
      }
      if (c->started_ || c->destroying_) continue;
      if (c->gameObject_->destroying()) continue;
      // Set before the call, so that going live again inside Start does not ask for a second one.
      // With the bit set too, the Update loop below reaches the component in this same frame.
      c->started_ = true;
      SetBit(passBits_.started, i);
      c->Start();
    }
  }
  for (size_t i = NextInPass(0, count, Pass::Update); i < count; i = NextInPass(i + 1, count, Pass::Update)) {
    Component* c = order_[i];
    if (!c->live_) {
      ClearBit(passBits_.live, i);
      continue;
    }
    if (c->destroying_) continue;
    if (c->gameObject_->destroying()) continue;
    c->Update();
    // Tested after the call, so a component gets at least one Update before the flag takes it out
    // of later passes.
    if (c->noUpdate_) SetBit(passBits_.noUpdate, i);
  }
}

void World::LateUpdatePass() {
  // Components added during UpdatePass are within this count, but their started bits are clear, so
  // they wait for their Start.
  const size_t count = order_.size();
  for (size_t i = NextInPass(0, count, Pass::LateUpdate); i < count; i = NextInPass(i + 1, count, Pass::LateUpdate)) {
    Component* c = order_[i];
    if (!c->live_) {
      ClearBit(passBits_.live, i);
      continue;
    }
    if (c->destroying_) continue;
    if (c->gameObject_->destroying()) continue;
    c->LateUpdate();
    if (c->noLateUpdate_) SetBit(passBits_.noLateUpdate, i);
  }
}

void World::TeardownComponent(Component* c) {
  if (c->tornDown_) return;
  // Set before the callbacks, so that a nested teardown of the same component returns at once.
  c->tornDown_ = true;
  ++teardowns_;
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
  Scheduler::Get().StopAll(c);
  Scheduler::Get().CancelAll(c);
  // A component that was never awoken gets no OnDestroy.
  if (c->awoken_) c->OnDestroy();
}

void World::Teardown(GameObject* o) {
  if (!o->removed_) {
    o->removed_ = true;
    o->destroying_ = true;
    ++teardowns_;
  }
  // Children first, so that a parent's OnDestroy runs after everything below it has gone. Index
  // loops: the callbacks may hang new children or components on the dying object, and those go
  // with it (walking a removed object again only picks up what is new).
  const std::vector<Transform*>& kids = o->transform().children();
  for (size_t i = 0; i < kids.size(); ++i) Teardown(&kids[i]->gameObject());
  o->activeInHierarchy_ = false;
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->tornDown_) continue;
    c->destroying_ = true;
    TeardownComponent(c);
  }
}

void World::Flush() {
  // A flush step may queue more work (a scene swap destroys, then builds): repeat until settled.
  while (!pendingObjects_.empty() || !pendingComponents_.empty() || !atFlush_.empty()) FlushOnce();
}

void World::FlushOnce() {
  // Member buffers, swapped rather than reallocated, so that a frame that destroys things does
  // not reach the heap once they have grown.
  doomedComponents_.clear();
  doomedRoots_.clear();
  // Destruction may mark more objects (OnDestroy destroying others): loop until settled.
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    batchComponents_.clear();
    // Swapped out so that a Destroy from a callback goes into the emptied list and is handled on
    // the next round, without disturbing this loop.
    batchComponents_.swap(pendingComponents_);
    for (const Ref<Component>& rc : batchComponents_) {
      Component* c = rc.Get();
      // A component on a dying object is left to that object's own teardown.
      if (c == nullptr || c->gameObject_->destroying()) continue;
      TeardownComponent(c);
      doomedComponents_.push_back(rc);
    }
    batchObjects_.clear();
    batchObjects_.swap(pendingObjects_);
    for (const Ref<GameObject>& ro : batchObjects_) {
      GameObject* o = ro.Get();
      // Already removed when a parent queued earlier took it along.
      if (o == nullptr || o->removed_) continue;
      Teardown(o);
      doomedRoots_.push_back(o);
    }
    // Sweep the dying trees until their callbacks stop adding to them.
    for (uint64_t before = teardowns_ + 1; before != teardowns_;) {
      before = teardowns_;
      for (GameObject* o : doomedRoots_) Teardown(o);
    }
  }
  // Drop the torn-down components from the creation order, their pass bits with them.
  size_t kept = 0;
  // With A, B, C and B torn down, C moves from 2 to 1 and its four bits follow. Writes stay below
  // the read position, so no unread entry is lost. This must precede the freeing below, as order_
  // holds plain pointers.
  for (size_t i = 0; i < order_.size(); ++i) {
    Component* c = order_[i];
    if (c->tornDown_) continue;
    if (kept != i) {
      c->orderIndex_ = static_cast<uint32_t>(kept);
      order_[kept] = c;
      for (auto* bits : {&passBits_.live, &passBits_.started, &passBits_.noUpdate, &passBits_.noLateUpdate}) {
        if (Bit(*bits, i)) {
          SetBit(*bits, kept);
        } else {
          ClearBit(*bits, kept);
        }
      }
    }
    ++kept;
  }
  order_.resize(kept);
  for (const Ref<Component>& rc : doomedComponents_) {
    Component* c = rc.Get();
    // Components of a removed object are freed together with it.
    if (c == nullptr || c->gameObject_->removed_) continue;
    std::erase_if(c->gameObject_->components_,
                  [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  }
  doomedComponents_.clear();
  // Cut each destroyed subtree from a surviving parent, then free every removed object at once.
  for (GameObject* o : doomedRoots_) {
    Transform* p = o->transform().parent();
    // Done while the objects still exist. A parent that is itself removed needs no unlisting, as
    // its child list goes with it.
    if (p != nullptr && !p->gameObject().removed_) p->Unlist(&o->transform());
  }
  if (!doomedRoots_.empty()) {
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->removed_; });
  }
  doomedRoots_.clear();
  if (!atFlush_.empty()) {
    std::vector<std::function<void()>> fns;
    // Callbacks run after the freeing, from a local list, so one that calls AtFlush queues for the
    // next round of Flush.
    fns.swap(atFlush_);
    for (auto& fn : fns) fn();
  }
}

void World::Clear() {
  for (const auto& o : objects_) {
    if (o->transform().parent() == nullptr) Destroy(o.get());
  }
  // Dropped before flushing, so that work queued earlier, such as a scene load, does not build
  // objects in a world being emptied.
  atFlush_.clear();
  Flush();
  objects_.clear();
  order_.clear();
  passBits_ = PassBits{};
  startPending_ = false;
  pendingObjects_.clear();
  pendingComponents_.clear();
}

}  // namespace tw
