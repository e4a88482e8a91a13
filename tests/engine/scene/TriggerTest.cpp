/*
 * Runs circle colliders through whole engine frames and checks who is told of a contact, how often
 * and in which frame. Bodies carry a component that writes each contact into a shared trace, so a
 * meeting of two plain bodies gives two entries, one per side. Tests place bodies, step frames,
 * then take the trace; taking it empties it, so a check sees just what happened since the last
 * one. Pair counts, collider counts and overlap queries are read from Physics beside the trace.
 * The last test compares the engine's pairs with a brute-force pass over hundreds of moving
 * circles.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "engine/physics/CircleCollider.h"
#include "engine/physics/Physics.h"
#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Writes "self<-other" for every contact its object is told of.
class Toucher : public Component {
 public:
  int contacts = 0;
  // Acts after the entry is written, so this side's line is in the trace even when the other side
  // is then kept from hearing.
  bool disableOtherOnContact = false;

 protected:
  void OnTriggerEnter(CircleCollider& other) override {
    ++contacts;
    Trace().push_back(gameObject().name() + "<-" + other.gameObject().name());
    if (disableOtherOnContact) other.SetEnabled(false);
  }
};

class TriggerTest : public EngineTest {
 protected:
  // With the default radius two bodies touch when their centres are less than 1 apart: 0.9 is a
  // contact, 1.13 is not. The object belongs to the World; callers just borrow the pointer.
  GameObject* Body(const std::string& name, Vector2 at, float radius = 0.5f) {
    GameObject* o = World::Get().Create(name);
    o->transform().SetLocalPosition(at);
    o->AddComponent<CircleCollider>()->radius = radius;
    o->AddComponent<Toucher>();
    return o;
  }
  static CircleCollider* Collider(GameObject* o) { return o->GetComponent<CircleCollider>(); }
};

// A carries two Touchers and B one, so the single pair gives three entries. The order between the
// two sides is left open.
TEST_F(TriggerTest, NewPairTellsEveryComponentOfBothObjectsOnce) {
  GameObject* a = Body("A", {0, 0});
  Body("B", {0.9f, 0});
  a->AddComponent<Toucher>();
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("A<-B", "A<-B", "B<-A"));
  Frames(5);
  EXPECT_THAT(TakeTrace(), IsEmpty()) << "a lasting overlap says nothing more";
  // The pair is still held while nothing is told, so the silence comes from remembering it and not
  // from losing it.
  EXPECT_EQ(Physics::Get().PairCount(), 1u);
}

// A sits in the middle with B and C 0.9 away on either side. B and C are 1.8 apart, so each meets
// A but not the other.
TEST_F(TriggerTest, TouchingAndOverlappingReportTheLastStep) {
  GameObject* a = Body("A", {0, 0});
  GameObject* b = Body("B", {0.9f, 0});
  GameObject* c = Body("C", {-0.9f, 0});
  Body("Far", {10, 0});
  Frames(1);
  EXPECT_TRUE(Physics::Get().Touching(Collider(a), Collider(b)));
  EXPECT_TRUE(Physics::Get().Touching(Collider(b), Collider(a)));
  EXPECT_FALSE(Physics::Get().Touching(Collider(b), Collider(c)));
  std::vector<CircleCollider*> around;
  Physics::Get().Overlapping(Collider(a), around);
  EXPECT_THAT(around, UnorderedElementsAre(Collider(b), Collider(c)));
  Collider(b)->SetEnabled(false);
  // No frame runs between the switch and the query: a disabled collider stops touching at once,
  // without waiting for the next step.
  EXPECT_FALSE(Physics::Get().Touching(Collider(a), Collider(b)));
}

TEST_F(TriggerTest, LeavingAndComingBackIsANewContact) {
  Body("A", {0, 0});
  GameObject* b = Body("B", {0.9f, 0});
  Frames(1);
  TakeTrace();
  b->transform().SetLocalPosition({5, 0, 0});
  Frames(1);
  // The pair has to be dropped here. Were it kept across the gap, the return at 0.5 would count as
  // a lasting overlap and stay silent.
  EXPECT_EQ(Physics::Get().PairCount(), 0u);
  b->transform().SetLocalPosition({0.5f, 0, 0});
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("A<-B", "B<-A"));
}

TEST_F(TriggerTest, DisablingAndEnablingInTheSameFrameMakesANewContact) {
  Body("A", {0, 0});
  GameObject* b = Body("B", {0.9f, 0});
  Frames(1);
  TakeTrace();
  // B overlaps A at both steps, so positions alone show no change. The new contact comes purely
  // from the collider having been off in between.
  Collider(b)->SetEnabled(false);
  Collider(b)->SetEnabled(true);
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("A<-B", "B<-A"));
}

TEST_F(TriggerTest, DisabledColliderTouchesNothingUntilEnabled) {
  Body("A", {0, 0});
  GameObject* b = Body("B", {0.9f, 0});
  // Switched off before the first frame, so no step has ever seen this overlap and the later
  // contact is the first.
  Collider(b)->SetEnabled(false);
  Frames(3);
  EXPECT_THAT(TakeTrace(), IsEmpty());
  // An id of -1 means the collider holds no slot in the physics pass; an enabled one has an id of
  // 0 or more.
  EXPECT_EQ(Collider(b)->proxyId(), -1);
  Collider(b)->SetEnabled(true);
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("A<-B", "B<-A"));
}

TEST_F(TriggerTest, DeactivationForgetsThePair) {
  GameObject* a = Body("A", {0, 0});
  Body("B", {0.9f, 0});
  Frames(1);
  TakeTrace();
  a->SetActive(false);
  Frames(2);
  EXPECT_THAT(TakeTrace(), IsEmpty());
  // Just B is counted: an inactive object's collider leaves the pass, and the pair goes with it.
  // That is why reactivation gives a new contact.
  EXPECT_EQ(Physics::Get().ColliderCount(), 1u);
  a->SetActive(true);
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("A<-B", "B<-A"));
}

// Hub is 0.8 from each of the other three, so three pairs begin in one step. Two sides each make
// the 6 entries, and the counts show that none is lost or doubled.
TEST_F(TriggerTest, SeveralContactsOfOneFrameAreDeliveredOneAfterAnother) {
  Body("Hub", {0, 0});
  Body("N", {0, 0.8f});
  Body("E", {0.8f, 0});
  Body("S", {0, -0.8f});
  Frames(1);
  const std::vector<std::string> trace = TakeTrace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Hub<-N"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Hub<-E"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Hub<-S"), 1);
  EXPECT_EQ(trace.size(), 6u) << "N, E and S are 1.13 apart from one another: no contact";
}

// What an earlier contact of the frame does to a collider decides whether its later contacts of
// the same frame are still told: a hit that kills must not be followed by a second death.
enum class Then { Disable, DisableAndEnable, DestroyObject };

struct SwitchCase {
  const char* name;
  Then then;
};

// Inherits the body helpers and adds the parameter, so the test runs once for each way of
// switching Hub off.
class TriggerSwitchedOffTest : public TriggerTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(TriggerSwitchedOffTest, ColliderSwitchedOffByAnEarlierContactHearsNoMoreThisFrame) {
  // Hub meets N first (lower ids first); N's callback then acts on Hub's collider.
  GameObject* hub = Body("Hub", {0, 0});
  GameObject* n = Body("N", {0, 0.8f});
  Body("E", {0.8f, 0});
  class Act : public Component {
   public:
    // Also serves as the once-only mark: it is cleared after the first contact.
    CircleCollider* target = nullptr;
    Then then = Then::Disable;

   protected:
    void OnTriggerEnter(CircleCollider&) override {
      // In the switched-on-again case N meets Hub anew on the next frame. Without this return the
      // callback would act on Hub a second time and spoil the second half of the test.
      if (target == nullptr) return;
      if (then == Then::DestroyObject) {
        // Destruction is finished at the end of the frame, so Hub's object still exists when E's
        // contact comes up. That contact must be held back all the same.
        Destroy(&target->gameObject());
      } else {
        target->SetEnabled(false);
        // The collider ends up enabled, so asking whether it is enabled now is not enough to hold
        // back the rest of this frame's contacts. Having been off in between is what counts.
        if (then == Then::DisableAndEnable) target->SetEnabled(true);
      }
      target = nullptr;
    }
  };
  auto* act = n->AddComponent<Act>();
  act->target = Collider(hub);
  act->then = GetParam().then;
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("Hub<-N", "N<-Hub"))
      << "E's contact with Hub is not told to either side";
  Frames(1);
  const std::vector<std::string> next = TakeTrace();
  // Hub overlaps both N and E, and both pairs are new to the fresh registration: two pairs, two
  // sides, four entries.
  if (GetParam().then == Then::DisableAndEnable) {
    EXPECT_THAT(next, UnorderedElementsAre("Hub<-N", "N<-Hub", "Hub<-E", "E<-Hub"))
        << "switched on again: every overlap it has is a new contact on the next frame";
  } else {
    // Hub is out of the pass in the other two cases, and N and E are 1.13 apart, so no pair is
    // left to tell.
    EXPECT_THAT(next, IsEmpty());
  }
}

// The name field becomes the end of the test's name. GoogleTest needs these to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TriggerSwitchedOffTest,
                         ::testing::Values(SwitchCase{"Disabled", Then::Disable},
                                           SwitchCase{"DisabledAndEnabledAgain", Then::DisableAndEnable},
                                           SwitchCase{"ObjectDestroyed", Then::DestroyObject}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hub is the first side of both pairs. It hears of N and disables it before N's turn, then does
// the same to E, so neither "N<-Hub" nor "E<-Hub" appears. Hub itself stays on, which is why the
// second contact still reaches it.
TEST_F(TriggerTest, FirstSideSwitchingTheSecondOffKeepsTheSecondFromHearingOfIt) {
  GameObject* hub = Body("Hub", {0, 0});
  hub->GetComponent<Toucher>()->disableOtherOnContact = true;
  Body("N", {0, 0.8f});
  Body("E", {0.8f, 0});
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("Hub<-N", "Hub<-E"));
}

// A collider swapped by a contact must not take over the slot's remaining contacts this frame.
class Swapper : public Component {
 public:
  CircleCollider* disable = nullptr;
  CircleCollider* enable = nullptr;

 protected:
  void OnTriggerEnter(CircleCollider&) override {
    // Disabling comes first so that the freed slot is there for the collider enabled next. The
    // other way round, the two could not share a slot and the test would miss its case.
    if (disable != nullptr) disable->SetEnabled(false);
    if (enable != nullptr) enable->SetEnabled(true);
    // Cleared so that a later contact does not repeat the swap.
    disable = enable = nullptr;
  }
};

TEST_F(TriggerTest, ContactsGoToTheCollidersThatMadeThemEvenIfSlotsAreReusedMeanwhile) {
  Body("P", {0, 0});
  GameObject* q = Body("Q", {5, 0});
  Body("R", {50, 0});
  GameObject* v = Body("V", {55, 0});
  GameObject* t = Body("T", {100, 0});
  // T starts without a slot, so enabling it later has to find one.
  Collider(t)->SetEnabled(false);
  // The other four get their slots while all are 5 or more apart. No pair exists yet, and both
  // pairs can then begin in the same step.
  Frames(1);
  TakeTrace();
  // Two pairs begin in one step; the first one's callback disables a collider of the second
  // and enables another, which may take the freed slot.
  q->transform().SetLocalPosition({0.8f, 0, 0});
  v->transform().SetLocalPosition({50.8f, 0, 0});
  auto* sw = q->AddComponent<Swapper>();
  sw->disable = Collider(v);
  sw->enable = Collider(t);
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("P<-Q", "Q<-P"))
      << "V was switched off before its contact came up, and T must not inherit it";
  // T is 49 or more from everything else, V is off, and P with Q is a lasting overlap, so a second
  // step has nothing to tell.
  Frames(1);
  EXPECT_THAT(TakeTrace(), IsEmpty());
}

struct ScaleCase {
  const char* name;
  // Applies to A alone, multiplied axis by axis with its own scale. B keeps radius 0.5 in each
  // case.
  Vector3 parentScale;
  Vector3 scale;
  float distance;  // centre to centre, along x, with two radius-0.5 circles
  bool touch;
};

class TriggerScaleTest : public TriggerTest, public ::testing::WithParamInterface<ScaleCase> {};

// A's radius is 0.5 times the larger of its x and y scales, taken without sign. The circles touch
// below that radius plus B's 0.5.
TEST_P(TriggerScaleTest, RadiusGrowsWithTheLargerWorldScale) {
  const ScaleCase& c = GetParam();
  GameObject* parent = World::Get().Create("Parent");
  // A sits at the parent's origin, so this scale changes its size and not its place.
  parent->transform().SetLocalScale(c.parentScale);
  GameObject* a = Body("A", {0, 0});
  a->transform().SetParent(&parent->transform(), false);
  a->transform().SetLocalScale(c.scale);
  Body("B", {c.distance, 0});
  Frames(1);
  EXPECT_EQ(TakeTrace().size(), c.touch ? 2u : 0u);
}

// The distances lie just inside or outside the limit. DoubleX gives 1 + 0.5 = 1.5, so 1.49 touches
// and 1.51 would not. Mirrored gives 1.5 + 0.5 = 2, as the sign is dropped. ParentAndOwn ends at 2
// on both axes, not 4, and Shrunk gives 0.25 + 0.5 = 0.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerScaleTest,
    ::testing::Values(ScaleCase{"Unscaled", {1, 1, 1}, {1, 1, 1}, 0.99f, true},
                      ScaleCase{"UnscaledJustOut", {1, 1, 1}, {1, 1, 1}, 1.01f, false},
                      ScaleCase{"DoubleX", {1, 1, 1}, {2, 1, 1}, 1.49f, true},
                      ScaleCase{"DoubleY", {1, 1, 1}, {1, 2, 1}, 1.49f, true},
                      ScaleCase{"DoubleJustOut", {1, 1, 1}, {2, 2, 1}, 1.51f, false},
                      ScaleCase{"Mirrored", {1, 1, 1}, {-3, 1, 1}, 1.99f, true},
                      ScaleCase{"ParentScale", {2, 2, 1}, {1, 1, 1}, 1.49f, true},
                      ScaleCase{"ParentAndOwn", {2, 1, 1}, {1, 2, 1}, 1.49f, true},
                      ScaleCase{"Shrunk", {0.5f, 0.5f, 1}, {1, 1, 1}, 0.76f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The offset (1, 0) is doubled to (2, 0) and turned by 90 degrees to (0, 2), right where B stands.
// The radii reach just 0.2 + 0.1 = 0.3, so leaving out either the turn or the scale would miss B.
TEST_F(TriggerTest, OffsetTurnsAndScalesWithTheObject) {
  GameObject* a = Body("A", {0, 0}, 0.1f);
  Collider(a)->offset = {1, 0};
  a->transform().SetLocalRotation(90);
  a->transform().SetLocalScale({2, 2, 1});
  Body("B", {0, 2}, 0.1f);
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("A<-B", "B<-A"));
  EXPECT_NEAR(Collider(a)->WorldCenter().y, 2, 1e-5f);
  EXPECT_NEAR(Collider(a)->WorldRadius(), 0.2f, 1e-6f);
}

TEST_F(TriggerTest, DestroyedColliderLeavesThePassAndItsPartnerCanMeetAgain) {
  Body("A", {0, 0});
  GameObject* b = Body("B", {0.9f, 0});
  Frames(1);
  TakeTrace();
  Destroy(b);
  Frames(1);
  EXPECT_EQ(Physics::Get().ColliderCount(), 1u);
  EXPECT_EQ(Physics::Get().PairCount(), 0u);
  // C stands where B stood. A pair left behind by B could make this meeting look like an old one,
  // so the contact must be told as new.
  Body("C", {0.9f, 0});
  Frames(1);
  EXPECT_THAT(TakeTrace(), UnorderedElementsAre("A<-C", "C<-A"));
}

TEST_F(TriggerTest, ColliderFromATemplateReadsItsSettings) {
  // Makes the type name in the template text known; it has to come before the template is
  // instantiated.
  ComponentRegistry::Add<CircleCollider>("CircleCollider");
  Templates::AddText("Ball", R"({"name": "Ball", "components": [
      {"type": "CircleCollider", "radius": 2, "offset": [1, 0]}]})");
  GameObject* o = Templates::Instantiate("Ball");
  // Stops the test here on failure, because the lines below follow the pointer.
  ASSERT_NE(o, nullptr);
  EXPECT_FLOAT_EQ(Collider(o)->radius, 2);
  EXPECT_FLOAT_EQ(Collider(o)->WorldCenter().x, 1);
  // No frame has run, so the slot was taken during instantiation and not by a physics step.
  EXPECT_GE(Collider(o)->proxyId(), 0);
}

// Moves its object by a fixed step every frame and bounces inside a box.
class Drifter : public Component {
 public:
  // Units per frame, not per second: Update adds it without looking at the frame time.
  Vector2 velocity;
  static constexpr float kHalfWidth = 20, kHalfHeight = 12;

 protected:
  void Update() override {
    Vector3 p = transform().localPosition();
    p.x += velocity.x;
    p.y += velocity.y;
    // Checked after the step, so a body may stand outside for one frame: at 20.1 with a speed of
    // 0.2 it turns and is at 19.9 next. Bodies must start inside the box; one further out than a
    // single step would turn on every frame and never come back.
    if (std::fabs(p.x) > kHalfWidth) velocity.x = -velocity.x;
    if (std::fabs(p.y) > kHalfHeight) velocity.y = -velocity.y;
    transform().SetLocalPosition(p);
  }
};

class Counter : public Component {
 public:
  // One set for all Counters, and it outlives the test, so it has to be cleared before use.
  // Entries are (self, other), which keeps the two sides of a contact apart. As a set it shows who
  // was told, not how often.
  static std::set<std::pair<const CircleCollider*, const CircleCollider*>>& Seen() {
    static std::set<std::pair<const CircleCollider*, const CircleCollider*>> s;
    return s;
  }

 protected:
  void OnTriggerEnter(CircleCollider& other) override {
    const CircleCollider* self = gameObject().GetComponent<CircleCollider>();
    Seen().insert({self, &other});
  }
};

// Each frame the same circles are checked by brute force. The number of pairs must match, each
// newly begun pair must have been told to both sides, and nothing may be told that does not
// overlap.
TEST_F(TriggerTest, GridFindsTheSamePairsAsAllPairsFrameAfterFrame) {
  constexpr int kBodies = 400;
  std::vector<CircleCollider*> colliders;
  for (int i = 0; i < kBodies; ++i) {
    GameObject* o = World::Get().Create("Body" + std::to_string(i));
    o->transform().SetLocalPosition({Random::Range(-20.0f, 20.0f), Random::Range(-12.0f, 12.0f), 0});
    // A few big ones, many small ones, and some scaled.
    auto* c = o->AddComponent<CircleCollider>();
    // Eight bodies (0, 50, up to 350) get a radius of 2 to 4, so very different sizes meet in one
    // pass.
    c->radius = i % 50 == 0 ? Random::Range(2.0f, 4.0f) : Random::Range(0.05f, 0.6f);
    if (i % 7 == 0) o->transform().SetLocalScale({Random::Range(0.5f, 2.0f), Random::Range(0.5f, 2.0f), 1});
    auto* d = o->AddComponent<Drifter>();
    d->velocity = {Random::Range(-0.2f, 0.2f), Random::Range(-0.2f, 0.2f)};
    o->AddComponent<Counter>();
    colliders.push_back(c);
  }
  Counter::Seen().clear();

  // Pairs are keyed by slot ids and not by colliders, so a collider that takes another slot shows
  // up as new pairs.
  std::set<std::pair<uint32_t, uint32_t>> previous;
  for (int frame = 0; frame < 60; ++frame) {
    // Some colliders blink off and on, and some objects go to sleep for a while.
    if (frame % 10 == 5) {
      for (int i = frame; i < kBodies; i += 37) colliders[static_cast<size_t>(i)]->SetEnabled(false);
    } else if (frame % 10 == 6) {
      // Starting at frame - 1 picks the same bodies as the frame before: frame 5 switches off 5,
      // 42, 79 and so on, and frame 6 switches those on again.
      for (int i = frame - 1; i < kBodies; i += 37) colliders[static_cast<size_t>(i)]->SetEnabled(true);
    }
    // Body 3 is out of the blinking above, which starts at 5 or higher, so its ten sleeping frames
    // are not disturbed.
    if (frame == 20) colliders[3]->gameObject().SetActive(false);
    if (frame == 30) colliders[3]->gameObject().SetActive(true);
    Counter::Seen().clear();
    Engine::Frame();

    std::vector<TriggerProxy> proxies;
    for (CircleCollider* c : colliders) {
      // Colliders that are off or asleep hold no slot and must not count in the expected result
      // either.
      if (c->proxyId() < 0) continue;
      // Read after the frame, so the step must have seen the positions left by Update. Stepping
      // before the bodies move would compare two different states.
      const Vector2 p = c->WorldCenter();
      proxies.push_back({static_cast<uint32_t>(c->proxyId()), p.x, p.y, c->WorldRadius()});
    }
    const std::vector<TriggerPair> expected = AllPairsOverlaps(proxies);
    // Compares just the number of pairs; which pairs they are is checked below through what was
    // told.
    ASSERT_EQ(Physics::Get().PairCount(), expected.size()) << "frame " << frame;
    std::set<std::pair<uint32_t, uint32_t>> now;
    for (const TriggerPair& p : expected) now.insert({p.a, p.b});

    // Every new pair was told to both sides, and nothing else was told.
    std::set<std::pair<uint32_t, uint32_t>> told;
    for (const auto& [self, other] : Counter::Seen()) {
      const auto a = static_cast<uint32_t>(self->proxyId()), b = static_cast<uint32_t>(other->proxyId());
      // Smaller id first folds both sides of a contact into one key. It has to match the order in
      // the expected pairs, or the set comparisons below would fail.
      told.insert({std::min(a, b), std::max(a, b)});
      EXPECT_TRUE(Counter::Seen().count({other, self})) << "one side only, frame " << frame;
    }
    std::set<std::pair<uint32_t, uint32_t>> fresh;
    // Needs sorted input, which std::set gives. The result is the pairs that overlap now but did
    // not a frame ago.
    std::set_difference(now.begin(), now.end(), previous.begin(), previous.end(),
                        std::inserter(fresh, fresh.begin()));
    // A collider that blinked this frame has a fresh slot: its lasting overlaps count as new.
    EXPECT_TRUE(std::includes(told.begin(), told.end(), fresh.begin(), fresh.end())) << "frame " << frame;
    for (const auto& pair : told) EXPECT_TRUE(now.count(pair)) << "frame " << frame;
    previous = now;
  }
}

}  // namespace
}  // namespace tw::test
