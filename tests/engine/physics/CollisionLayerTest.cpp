/*
 * Runs small scenes to check that collision layers decide which overlapping circles trigger each
 * other. Body places colliders that carry a Listener, Frames(1) steps the engine, and the entries
 * taken from the shared trace are compared in any order. Layer rules and names are static state in
 * Physics, so SetUp installs the crowd rule and TearDown resets it around every test. The
 * parameterized part loads a layer from template JSON and checks both the value and the logged
 * error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Physics.h"
#include "tests/CaseName.h"
#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class Listener : public Component {
 protected:
  // The receiver comes first, so one contact between A and B leaves both "A<-B" and "B<-A".
  void OnTriggerEnter(CircleCollider& other) override {
    Trace().push_back(gameObject().name() + "<-" + other.gameObject().name());
  }
};

constexpr int kCrowd = 8;

// A crowd that ignores itself among colliders on the default layer, as a game sets up its
// enemies. The layer table outlives scenes, so each test leaves it as it found it.
class CollisionLayerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ComponentRegistry::Add<CircleCollider>("CircleCollider");
    Physics::SetLayerName(kCrowd, "Crowd");
    Physics::IgnoreLayerCollision(kCrowd, kCrowd);
  }
  void TearDown() override {
    Physics::ResetLayers();
    EngineTest::TearDown();
  }
  // With radius 0.5 on both, two bodies overlap while their centres are less than 1 apart. The
  // layer is stored unchecked, so a test can pass one out of range.
  static GameObject* Body(const std::string& name, Vector2 at, int layer) {
    GameObject* o = World::Get().Create(name);
    o->transform().SetLocalPosition(at);
    auto* c = o->AddComponent<CircleCollider>();
    c->radius = 0.5f;
    c->layer = layer;
    o->AddComponent<Listener>();
    return o;
  }
};

TEST_F(CollisionLayerTest, ALayerThatIgnoresItselfStillMeetsEveryOtherLayer) {
  // All six pairs overlap; the widest, B to Other, is about 0.73 apart. Dropping A with B leaves
  // five pairs and ten entries, one for each side.
  Body("A", {0, 0}, kCrowd);
  Body("B", {0.4f, 0}, kCrowd);
  Body("Shot", {0.2f, 0.3f}, 0);
  Body("Other", {-0.3f, 0.2f}, 3);
  Frames(1);
  EXPECT_THAT(TakeTrace(),
              UnorderedElementsAre("A<-Shot", "Shot<-A", "B<-Shot", "Shot<-B", "A<-Other", "Other<-A",
                                   "B<-Other", "Other<-B", "Shot<-Other", "Other<-Shot"));
  EXPECT_EQ(Physics::Get().PairCount(), 5u);
}

TEST_F(CollisionLayerTest, TheTableIsSymmetricAndDefaultsToEverythingMeeting) {
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kCrowd, kCrowd));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kCrowd, 0));
  Physics::IgnoreLayerCollision(2, 5);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(5, 2));
  Physics::IgnoreLayerCollision(5, 2, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(2, 5));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(-1, 0)) << "no such layer meets nothing";
  Physics::IgnoreLayerCollision(40, 0);  // ignored
  Physics::ResetLayers();
  for (int a = 0; a < Physics::kLayerCount; ++a) {
    for (int b = 0; b < Physics::kLayerCount; ++b) ASSERT_FALSE(Physics::GetIgnoreLayerCollision(a, b));
  }
  EXPECT_EQ(Physics::NameToLayer("Default"), 0);
  // The reset drops added names too, and a name without a layer gives -1.
  EXPECT_EQ(Physics::NameToLayer("Crowd"), -1);
}

TEST_F(CollisionLayerTest, MovingAColliderToAnIgnoringLayerEndsItsPairsSilently) {
  GameObject* a = Body("A", {0, 0}, 0);
  Body("B", {0.4f, 0}, kCrowd);
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("A<-B", "B<-A"));
  // Writing the field is enough: the next frame picks up the new layer.
  a->GetComponent<CircleCollider>()->layer = kCrowd;
  Frames(1);
  EXPECT_THAT(TakeTrace(), IsEmpty());
  // An empty trace would also fit a pair that merely lasted, so the count is what shows that it
  // ended.
  EXPECT_EQ(Physics::Get().PairCount(), 0u);
  a->GetComponent<CircleCollider>()->layer = 0;
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("A<-B", "B<-A")) << "meeting again is a new contact";
}

TEST_F(CollisionLayerTest, ALayerOutOfRangePairsWithNothing) {
  // All three overlap, with centres at most 0.4 apart, so just the layers keep them from pairing.
  // kLayerCount is the first number past the top.
  Body("A", {0, 0}, 0);
  Body("Lost", {0.4f, 0}, -3);
  Body("Far", {0.2f, 0.2f}, Physics::kLayerCount);
  Frames(1);
  EXPECT_THAT(TakeTrace(), IsEmpty());
}

struct LayerSettingCase {
  const char* json;  // the collider's "layer"
  int layer;         // what it reads as (the collider starts on layer 0)
  const char* error;  // part of the logged error, or "" for none
};

void PrintTo(const LayerSettingCase& c, std::ostream* os) { *os << "layer " << c.json << " reads as " << c.layer; }

class CollisionLayerSetting : public CollisionLayerTest,
                              public testing::WithParamInterface<LayerSettingCase> {};

TEST_P(CollisionLayerSetting, TemplatesGiveALayerByNumberOrName) {
  const LayerSettingCase& c = GetParam();
  SetErrorLogToStderr(false);
  LogCapture log;
  Templates::AddText("Thing", std::string(R"({"name": "Thing", "components": [)") +
                                  R"({"type": "CircleCollider", "radius": 0.3, "layer": )" + c.json + "}]}");
  GameObject* o = Templates::Instantiate("Thing");
  // Restored before the ASSERTs, since a failing one returns from the test at once and would leave
  // the setting off for later tests.
  SetErrorLogToStderr(true);
  ASSERT_NE(o, nullptr);
  const auto* collider = o->GetComponent<CircleCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->layer, c.layer);
  EXPECT_FLOAT_EQ(collider->radius, 0.3f);
  if (std::string(c.error).empty()) {
    EXPECT_EQ(log.Errors(), "");
  } else {
    EXPECT_TRUE(log.HasError(c.error)) << log.Errors();
    EXPECT_TRUE(log.HasError("layer")) << log.Errors();
  }
}

// 31 and 32 lie on either side of the upper limit. "Crowd" reads as 8 because SetUp named that
// layer; rejected values leave the collider on 0.
INSTANTIATE_TEST_SUITE_P(Cases, CollisionLayerSetting,
                         testing::Values(LayerSettingCase{"8", kCrowd, ""},
                                         LayerSettingCase{"\"Crowd\"", kCrowd, ""},
                                         LayerSettingCase{"\"Default\"", 0, ""},
                                         LayerSettingCase{"31", 31, ""},
                                         LayerSettingCase{"\"Nobody\"", 0, "Nobody"},
                                         LayerSettingCase{"32", 0, "32"},
                                         LayerSettingCase{"-1", 0, "-1"},
                                         LayerSettingCase{"true", 0, "boolean"}),
                         [](const testing::TestParamInfo<LayerSettingCase>& info) { return "Layer_" + CaseName(info.param.json); });

}  // namespace
}  // namespace tw::test
