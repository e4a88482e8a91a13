/*
 * Setters store local values and mark the subtree dirty; world values are worked out on the next
 * read, parent first, and cached. World-space setters convert through the parent and end in the
 * local values. The parent link and the parent's child list change together, since the dirty walk
 * goes down the lists while world() goes up the links.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/scene/GameObject.h"

namespace tw {

void Transform::Unlist(const Transform* child) {
  const auto it = std::find(children_.begin(), children_.end(), child);
  TW_ASSERT(it != children_.end(), "a transform is listed among its parent's children");
  if (it != children_.end()) children_.erase(it);
}

void Transform::MarkDirty() {
  if (dirty_) return;  // descendants of a dirty transform are already dirty
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(float degrees) {
  localRotation_ = degrees;
  MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

const Transform::WorldValues& Transform::world() const {
  if (!dirty_) return world_;
  const float rad = localRotation_ * kDeg2Rad;
  const float cs = std::cos(rad), sn = std::sin(rad);
  // Local linear part = R * S.
  const float la = cs * localScale_.x, lb = sn * localScale_.x;
  const float lc = -sn * localScale_.y, ld = cs * localScale_.y;
  if (parent_ == nullptr) {
    world_ = {la, lb, lc, ld, localPosition_, localRotation_, localScale_};
  } else {
    // Reading the parent first cleans the whole chain above, so a clean transform does not sit
    // below a dirty one. The early return in MarkDirty depends on this.
    const WorldValues& p = parent_->world();
    WorldValues w;
    w.a = p.a * la + p.c * lb;
    w.b = p.b * la + p.d * lb;
    w.c = p.a * lc + p.c * ld;
    w.d = p.b * lc + p.d * ld;
    // A parent at (10, 0), turned 90 degrees and scaled by 2, has a = 0, b = 2, c = -2, d = 0, so
    // a child at local (3, 0) lands at (10, 6).
    w.t = {p.a * localPosition_.x + p.c * localPosition_.y + p.t.x,
           p.b * localPosition_.x + p.d * localPosition_.y + p.t.y, p.t.z + localPosition_.z};
    w.rotation = p.rotation + localRotation_;
    w.scale = {p.scale.x * localScale_.x, p.scale.y * localScale_.y, p.scale.z * localScale_.z};
    world_ = w;
  }
  dirty_ = false;
  return world_;
}

Vector3 Transform::position() const { return world().t; }
float Transform::rotation() const { return world().rotation; }
Vector3 Transform::lossyScale() const { return world().scale; }

Vector3 Transform::TransformPoint(Vector3 l) const {
  const WorldValues& w = world();
  return {w.a * l.x + w.c * l.y + w.t.x, w.b * l.x + w.d * l.y + w.t.y, w.t.z + l.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  const WorldValues& w = world();
  const float det = w.a * w.d - w.b * w.c;
  // With x or y scaled to nothing the matrix has no inverse; the zero vector is returned instead
  // of dividing by almost zero.
  if (std::fabs(det) < 1e-12f) return {};
  const float x = p.x - w.t.x, y = p.y - w.t.y;
  return {(w.d * x - w.c * y) / det, (-w.b * x + w.a * y) / det, p.z - w.t.z};
}

// Built from the summed rotation, not the matrix, so scale neither stretches nor flips it.
Vector2 Transform::right() const {
  const float rad = rotation() * kDeg2Rad;
  return {std::cos(rad), std::sin(rad)};
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ == nullptr ? p : parent_->InverseTransformPoint(p));
}

void Transform::SetRotation(float degrees) {
  SetLocalRotation(parent_ == nullptr ? degrees : degrees - parent_->rotation());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A cycle would make world() and MarkDirty recurse without end.
  if (parent == this || (parent != nullptr && parent->IsChildOf(this))) return;
  // Read before the link changes, because world() derives these from the current parent.
  const Vector3 wp = position();
  const float wr = rotation();
  const Vector3 ws = lossyScale();
  if (parent_ != nullptr) parent_->Unlist(this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  dirty_ = false;  // force MarkDirty to walk the subtree again
  MarkDirty();
  if (worldPositionStays) {
    if (parent_ == nullptr) {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    } else {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = wr - parent_->rotation();
      const Vector3 ps = parent_->lossyScale();
      // World scale 6 under parent scale 2 gives local 3. A zero parent axis cannot be divided
      // out, so the world value is stored there.
      localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                     ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    dirty_ = false;
    MarkDirty();
  }
  owner_->OnParentChanged();
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  // "Canvas/Timer" looks for "Canvas" here, then "Timer" below it. The first child with a matching
  // name is taken, without trying later namesakes if the rest of the path fails. An empty path
  // gives this transform itself.
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_->name() == part) {
        next = c;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
  if (parent_ == nullptr) return 0;
  const auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) return;
  parent_->Unlist(this);
  auto& sib = parent_->children_;
  // The index counts the siblings without this one, as it was just unlisted: with three children,
  // index 5 is clamped to 2, the end. Negatives become 0 before the cast, which would turn them
  // into huge values.
  const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), sib.size());
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// A transform counts as a child of itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* p = this; p != nullptr; p = p->parent_) {
    if (p == ancestor) return true;
  }
  return false;
}

}  // namespace tw
