/*
 * Checks the arithmetic and the tree rules of Transform on small hand-computed hierarchies. Local
 * values are set on parents and children, then world values are read back, which also exercises
 * the refresh of cached results after an ancestor has changed. Tables of cases cover conversion
 * between local and world space and both ways of changing the parent; the remaining tests cover
 * caching, refused cycles, sibling order and lookup by path.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

using TransformTest = EngineTest;

// Rotations bring in rounding errors, as the sine and cosine of 90 degrees are not exact in float,
// so results are compared with this tolerance.
constexpr float kEps = 1e-4f;

// A failure is reported at the lines of this helper and not at the call, so the text in what is
// needed to tell which check failed.
void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kEps) << what;
  EXPECT_NEAR(actual.y, expected.y, kEps) << what;
  EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

struct ParentCase {
  const char* name;
  Vector3 parentPosition;
  float parentRotation;
  Vector3 parentScale;
  Vector3 childLocal;
  Vector3 childWorld;  // where the child's local point lands
};

class ParentedTransformTest : public EngineTest, public ::testing::WithParamInterface<ParentCase> {};

// Checks the same pair of points in three ways: through a child object, through TransformPoint and
// back through its inverse. The inverse divides by the parent's scale, so no case may use a scale
// of zero.
TEST_P(ParentedTransformTest, LocalToWorldAndBack) {
  const ParentCase& c = GetParam();
  GameObject* parent = World::Get().Create("P");
  parent->transform().SetLocalPosition(c.parentPosition);
  parent->transform().SetLocalRotation(c.parentRotation);
  parent->transform().SetLocalScale(c.parentScale);
  GameObject* child = World::Get().Create("C", &parent->transform());
  ExpectNear(child->transform().position(), c.parentPosition, "a new child sits at its parent's origin");
  child->transform().SetLocalPosition(c.childLocal);
  ExpectNear(child->transform().position(), c.childWorld, "world position");
  ExpectNear(parent->transform().TransformPoint(c.childLocal), c.childWorld, "TransformPoint");
  ExpectNear(parent->transform().InverseTransformPoint(c.childWorld), c.childLocal, "InverseTransformPoint");

  // Setting the world position goes back through the parent.
  child->transform().SetPosition({5, -7, 0});
  ExpectNear(child->transform().position(), {5, -7, 0}, "SetPosition");
  child->transform().SetRotation(30);
  EXPECT_NEAR(child->transform().rotation(), 30, kEps);
}

// A local point is scaled first, then rotated, then moved. NonUniformRotated shows that the order
// matters: (1, 1) scaled by (2, 1) is (2, 1), and a turn of 90 degrees makes it (-1, 2); turning
// first would give (-2, 1). In Depth the z values simply add up, 2 + 3 = 5, as the rotation is
// about the z axis.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParentedTransformTest,
    ::testing::Values(ParentCase{"Plain", {0, 0, 0}, 0, {1, 1, 1}, {1, 2, 0}, {1, 2, 0}},
                      ParentCase{"Moved", {3, 4, 0}, 0, {1, 1, 1}, {1, 2, 0}, {4, 6, 0}},
                      ParentCase{"Rotated90", {0, 0, 0}, 90, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
                      ParentCase{"Scaled", {1, 1, 0}, 0, {2, 3, 1}, {1, 1, 0}, {3, 4, 0}},
                      ParentCase{"RotatedAndScaled", {10, 0, 0}, 90, {2, 2, 1}, {1, 0, 0}, {10, 2, 0}},
                      ParentCase{"NonUniformRotated", {0, 0, 0}, 90, {2, 1, 1}, {1, 1, 0}, {-1, 2, 0}},
                      ParentCase{"Mirrored", {0, 0, 0}, 0, {-1, 1, 1}, {2, 1, 0}, {-2, 1, 0}},
                      ParentCase{"Depth", {0, 0, 2}, 45, {1, 1, 1}, {0, 0, 3}, {0, 0, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReparentCase {
  const char* name;
  bool worldPositionStays;
};

class ReparentTest : public EngineTest, public ::testing::WithParamInterface<ReparentCase> {};

TEST_P(ReparentTest, KeepsWorldOrLocalValues) {
  GameObject* parent = World::Get().Create("P");
  parent->transform().SetLocalPosition({10, 5, 0});
  parent->transform().SetLocalRotation(90);
  parent->transform().SetLocalScale({2, 2, 1});
  GameObject* o = World::Get().Create("O");
  o->transform().SetLocalPosition({1, 2, 0});
  o->transform().SetLocalRotation(30);
  o->transform().SetLocalScale({4, 6, 1});

  // World values kept: (1, 2) minus (10, 5) is (-9, -3), turned back by 90 degrees (-3, 9), halved
  // (-1.5, 4.5), with a rotation of 30 - 90 = -60. Local values kept: (1, 2) doubled is (2, 4),
  // turned (-4, 2), moved (6, 7), with a rotation of 30 + 90 = 120 and a scale of (8, 12).
  o->transform().SetParent(&parent->transform(), GetParam().worldPositionStays);
  EXPECT_EQ(o->transform().parent(), &parent->transform());
  if (GetParam().worldPositionStays) {
    ExpectNear(o->transform().position(), {1, 2, 0}, "world position kept");
    EXPECT_NEAR(o->transform().rotation(), 30, kEps);
    ExpectNear(o->transform().lossyScale(), {4, 6, 1}, "world scale kept");
    ExpectNear(o->transform().localPosition(), {-1.5f, 4.5f, 0}, "local position");
    EXPECT_NEAR(o->transform().localRotation(), -60, kEps);
  } else {
    ExpectNear(o->transform().localPosition(), {1, 2, 0}, "local position kept");
    ExpectNear(o->transform().position(), {6, 7, 0}, "world follows the parent");
    EXPECT_NEAR(o->transform().rotation(), 120, kEps);
    ExpectNear(o->transform().lossyScale(), {8, 12, 1}, "world scale");
  }

  // And back out to the root.
  const Vector3 world = o->transform().position();
  o->transform().SetParent(nullptr, true);
  ExpectNear(o->transform().localPosition(), world, "root keeps the world position");
  EXPECT_EQ(parent->transform().childCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReparentTest,
                         ::testing::Values(ReparentCase{"WorldStays", true}, ReparentCase{"LocalStays", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each read of a world position may fill a cache, so the reads between the moves are part of the
// test: they leave clean values behind that the next change must mark as stale all the way down.
TEST_F(TransformTest, MovingAnAncestorMovesCachedDescendants) {
  GameObject* a = World::Get().Create("A");
  GameObject* b = World::Get().Create("B", &a->transform());
  GameObject* c = World::Get().Create("C", &b->transform());
  c->transform().SetLocalPosition({1, 0, 0});
  ExpectNear(c->transform().position(), {1, 0, 0}, "before");
  // Read the middle one so that only part of the chain is clean, then move the top.
  ExpectNear(b->transform().position(), {0, 0, 0}, "middle");
  a->transform().SetLocalPosition({0, 10, 0});
  ExpectNear(c->transform().position(), {1, 10, 0}, "after the move");
  a->transform().SetLocalRotation(180);
  ExpectNear(c->transform().position(), {-1, 10, 0}, "after the turn");
  // C's offset of 1 becomes 3, the half turn of A makes it -3, and A's position adds 10 in y.
  b->transform().SetLocalScale({3, 3, 1});
  ExpectNear(c->transform().position(), {-3, 10, 0}, "after the scale");
  ExpectNear(c->transform().lossyScale(), {3, 3, 1}, "scale");
  // Re-parenting C elsewhere and then moving its old parent leaves it alone.
  c->transform().SetParent(nullptr, true);
  a->transform().SetLocalPosition({50, 50, 0});
  ExpectNear(c->transform().position(), {-3, 10, 0}, "detached");
  // The half turn inherited from A became C's own rotation on detaching, so its right axis still
  // points to -x.
  EXPECT_NEAR(c->transform().right().x, -1, kEps);
}

TEST_F(TransformTest, RefusesCyclesAndKeepsSiblingOrder) {
  GameObject* a = World::Get().Create("A");
  GameObject* b = World::Get().Create("B", &a->transform());
  GameObject* c = World::Get().Create("C", &a->transform());
  // Both calls would close a loop, the first through a child and the second directly, and walks up
  // the parents would never end. They are ignored and the tree stays as it was.
  a->transform().SetParent(&b->transform());
  a->transform().SetParent(&a->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_TRUE(b->transform().IsChildOf(&a->transform()));
  EXPECT_FALSE(a->transform().IsChildOf(&b->transform()));

  // Indices start at zero and follow the order of creation, so B is 0 and C is 1 until they are
  // moved.
  EXPECT_EQ(c->transform().GetSiblingIndex(), 1);
  c->transform().SetAsFirstSibling();
  EXPECT_EQ(a->transform().GetChild(0), &c->transform());
  c->transform().SetAsLastSibling();
  EXPECT_EQ(a->transform().GetChild(1), &c->transform());
  // A negative index is clamped to the first place.
  b->transform().SetSiblingIndex(-5);
  EXPECT_EQ(b->transform().GetSiblingIndex(), 0);
}

TEST_F(TransformTest, FindFollowsAPathOfNames) {
  GameObject* root = World::Get().Create("Root");
  GameObject* canvas = World::Get().Create("Canvas", &root->transform());
  GameObject* timer = World::Get().Create("Timer", &canvas->transform());
  EXPECT_EQ(root->transform().Find("Canvas/Timer"), &timer->transform());
  EXPECT_EQ(root->transform().Find("Canvas"), &canvas->transform());
  EXPECT_EQ(root->transform().Find(""), &root->transform());
  // Each name in a path is matched against direct children only, so a grandchild is not found by
  // its bare name.
  EXPECT_EQ(root->transform().Find("Timer"), nullptr);
  EXPECT_EQ(root->transform().Find("Canvas/Nope"), nullptr);
}

}  // namespace
}  // namespace tw::test
