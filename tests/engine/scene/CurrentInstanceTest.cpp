/*
 * Checks how long an instance published through an interface stays current: SetCurrent stores it
 * with an owner, Current hands it back, and once the owner is really destroyed Current returns
 * null. One object is published through two interfaces, then destroyed, then replaced by another.
 */
#include <gtest/gtest.h>

#include "engine/scene/CurrentInstance.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

// Two narrow interfaces one driver implements, as the game's run driver does.
class Ears : public CurrentInstance<Ears> {
 public:
  virtual ~Ears() = default;
  virtual int Heard() const = 0;
};
class Eyes : public CurrentInstance<Eyes> {
 public:
  virtual ~Eyes() = default;
  virtual int Seen() const = 0;
};
class Head : public Component, public Ears, public Eyes {
 public:
  int Heard() const override { return 1; }
  int Seen() const override { return 2; }
};

using CurrentInstanceTest = EngineTest;

TEST_F(CurrentInstanceTest, NamedInstanceIsCurrentUntilItsOwnerIsGoneEachInterfaceInItsOwnSlot) {
  EXPECT_EQ(Ears::Current(), nullptr) << "none before one is named";
  GameObject* o = World::Get().Create("Head");
  Head* head = o->AddComponent<Head>();
  Ears::SetCurrent(head, *head);
  ASSERT_EQ(Ears::Current(), head);
  EXPECT_EQ(Ears::Current()->Heard(), 1);
  EXPECT_EQ(Eyes::Current(), nullptr) << "each interface has its own slot";
  // The owner here is the GameObject, while Ears named the component itself; both forms must end
  // with the object's destruction.
  Eyes::SetCurrent(head, *o);
  ASSERT_EQ(Eyes::Current(), head);
  EXPECT_EQ(Eyes::Current()->Seen(), 2);

  Destroy(o);
  EXPECT_EQ(Ears::Current(), head) << "a destroyed object goes at the end of the frame";
  // Destroy is deferred, so a whole frame has to run before either slot reads null.
  Frames(1);
  EXPECT_EQ(Ears::Current(), nullptr) << "the owner is gone: never a dangling driver";
  EXPECT_EQ(Eyes::Current(), nullptr);

  // A later driver takes the slot over.
  Head* next = World::Get().Create("Next")->AddComponent<Head>();
  Ears::SetCurrent(next, *next);
  EXPECT_EQ(Ears::Current(), next);
}

}  // namespace
}  // namespace tw::test
