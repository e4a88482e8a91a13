#include <gtest/gtest.h>

#include <string>

#include "engine/physics/CircleCollider.h"
#include "engine/physics/Physics.h"
#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

// The first contact of the frame makes a whole new crowd of colliders, far more than the buffers
// were sized for, while the frame's other contacts still wait to be handed out.
class Breeder : public Component {
 public:
  int contacts = 0;
  static constexpr int kBrood = 1000;
  static inline bool bred = false;

 protected:
  void OnTriggerEnter(CircleCollider&) override {
    ++contacts;
    if (bred) return;
    bred = true;
    for (int i = 0; i < kBrood; ++i) {
      GameObject* o = World::Get().Create("Brood");
      o->transform().SetLocalPosition({500.0f + 0.3f * static_cast<float>(i % 60), 0.3f * static_cast<float>(i / 60), 0});
      o->AddComponent<CircleCollider>()->radius = 0.2f;
    }
  }
};

class PhysicsBuffersTest : public EngineTest {};

TEST_F(PhysicsBuffersTest, ContactsThatMakeManyNewCollidersStillAllArrive) {
  const size_t before = Physics::ColliderPopulation();
  Breeder::bred = false;
  std::vector<Breeder*> breeders;
  for (int i = 0; i < 6; ++i) {
    GameObject* o = World::Get().Create("Breeder" + std::to_string(i));
    o->transform().SetLocalPosition({0.1f * static_cast<float>(i), 0, 0});
    o->AddComponent<CircleCollider>()->radius = 1.0f;
    breeders.push_back(o->AddComponent<Breeder>());
  }
  Frames(1);
  // Six circles all overlapping: fifteen pairs, each telling both sides.
  int told = 0;
  for (const Breeder* b : breeders) told += b->contacts;
  EXPECT_EQ(told, 30);
  EXPECT_EQ(Physics::ColliderPopulation(), before + 6 + Breeder::kBrood);
  Frames(1);
  EXPECT_EQ(Physics::Get().ColliderCount(), 6u + Breeder::kBrood);
  EXPECT_GT(Physics::Get().PairCount(), 15u) << "the brood meets itself from the next step on";
}

}  // namespace
}  // namespace tw::test
