/*
 * Pins down when component callbacks run and in what order, as objects are created, switched,
 * reparented and destroyed. Most checks compare the text trace left by Tracer components, which
 * TakeTrace hands over and empties; others count updates or test references. Frames runs whole
 * engine frames, each with an update pass in creation order and a flush at its end that carries
 * out pending destruction. Small helper components act from inside their own callbacks, because
 * changes made in the middle of a pass are where the order matters most.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, CreateWakesAtOnceThenStartsAndUpdatesFromTheNextFrameInCreationOrder) {
  World::Get().Create("A")->AddComponent<Tracer>();
  World::Get().Create("B")->AddComponent<Tracer>();
  // Awake and OnEnable run inside AddComponent, so A is finished with both before B exists.
  EXPECT_THAT(TakeTrace(), ElementsAre("A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"));
  Frames(2);
  // Both Start calls come before the first Update, so an Update may rely on the Start of other
  // components that were waiting in the same frame.
  EXPECT_THAT(TakeTrace(), ElementsAre("A:Start", "B:Start", "A:Update", "B:Update", "A:Update", "B:Update"));
}

// Adds a Tracer to its own object during the update pass.
class Spawner : public Component {
 public:
  Tracer* added = nullptr;

 protected:
  void Update() override {
    // The null check limits this to one Tracer; without it every frame would add another.
    if (added == nullptr) added = gameObject().AddComponent<Tracer>();
  }
};

TEST_F(LifecycleTest, ComponentAddedDuringUpdatesStartsAndUpdatesOnTheNextFrame) {
  GameObject* o = World::Get().Create("S");
  auto* spawner = o->AddComponent<Spawner>();
  Frames(1);
  ASSERT_NE(spawner->added, nullptr);
  // Awake and OnEnable run at once even in the middle of the update pass, but Start and Update
  // wait, although the new component sits on the object being updated.
  EXPECT_THAT(TakeTrace(), ElementsAre("S:Awake", "S:OnEnable"));
  Frames(1);
  EXPECT_THAT(TakeTrace(), ElementsAre("S:Start", "S:Update"));
}

TEST_F(LifecycleTest, DeactivatingAndReactivatingRunsDisableAndEnableButNeverAwakeOrStartAgain) {
  GameObject* o = World::Get().Create("A");
  o->AddComponent<Tracer>();
  Frames(1);
  // Drops the start-up entries so that the later check sees just what the switching causes.
  TakeTrace();
  o->SetActive(false);
  Frames(1);
  o->SetActive(true);
  Frames(1);
  // The frame spent inactive leaves no entry, and the Update after coming back has no Start before
  // it.
  EXPECT_THAT(TakeTrace(), ElementsAre("A:OnDisable", "A:OnEnable", "A:Update"));
  EXPECT_TRUE(o->activeSelf());
  EXPECT_TRUE(o->activeInHierarchy());
}

TEST_F(LifecycleTest, ObjectMadeInactiveWaitsForItsFirstActivationBeforeAwake) {
  Templates::AddText("Sleeper", R"({"name": "Z", "active": false, "components": [{"type": "Tracer"}]})");
  GameObject* o = Templates::Instantiate("Sleeper");
  ASSERT_NE(o, nullptr);
  Frames(3);
  // Three frames pass without even an Awake: an object that starts inactive keeps its components
  // untouched until it is switched on.
  EXPECT_THAT(TakeTrace(), IsEmpty());
  EXPECT_FALSE(o->activeInHierarchy());
  o->SetActive(true);
  EXPECT_THAT(TakeTrace(), ElementsAre("Z:Awake", "Z:OnEnable"));
  Frames(1);
  EXPECT_THAT(TakeTrace(), ElementsAre("Z:Start", "Z:Update"));
}

TEST_F(LifecycleTest, ChildOfInactiveParentStaysAsleepUntilTheParentIsActivated) {
  GameObject* parent = World::Get().Create("P");
  parent->SetActive(false);
  GameObject* child = World::Get().Create("C", &parent->transform());
  child->AddComponent<Tracer>();
  child->SetActive(false);
  // Switching the child off and on changes its own flag and nothing else. While the parent is
  // inactive, this must not wake the Tracer.
  child->SetActive(true);
  Frames(1);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_THAT(TakeTrace(), IsEmpty());
  parent->SetActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
  // Activating the parent gives the child its delayed Awake, directly inside SetActive and not in
  // the next frame.
  EXPECT_THAT(TakeTrace(), ElementsAre("C:Awake", "C:OnEnable"));
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_THAT(TakeTrace(), ElementsAre("C:OnDisable"));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisablesAndBackEnables) {
  GameObject* off = World::Get().Create("Off");
  off->SetActive(false);
  GameObject* o = World::Get().Create("A");
  o->AddComponent<Tracer>();
  TakeTrace();
  // The object's own flag is never touched here. The new parent alone makes it inactive in the
  // hierarchy, and moving it back to the top level makes it active again, with callbacks running
  // both times.
  o->transform().SetParent(&off->transform());
  EXPECT_FALSE(o->activeInHierarchy());
  o->transform().SetParent(nullptr);
  EXPECT_TRUE(o->activeInHierarchy());
  EXPECT_THAT(TakeTrace(), ElementsAre("A:OnDisable", "A:OnEnable"));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButDoesNotEnableStartOrUpdateUntilEnabled) {
  GameObject* o = World::Get().Create("A");
  auto* t = o->AddComponent<Tracer>();
  t->SetEnabled(false);
  Frames(2);
  // AddComponent had already enabled the Tracer, so switching it off adds an OnDisable. The two
  // frames after that add nothing, since Start is held back too.
  EXPECT_THAT(TakeTrace(), ElementsAre("A:Awake", "A:OnEnable", "A:OnDisable"));
  EXPECT_FALSE(t->isActiveAndEnabled());
  t->SetEnabled(true);
  Frames(1);
  // The Start that was held back runs in the first frame in which the component is enabled, before
  // its first Update.
  EXPECT_THAT(TakeTrace(), ElementsAre("A:OnEnable", "A:Start", "A:Update"));
}

TEST_F(LifecycleTest, ComponentDisabledInTemplateAwakesWithoutEnabling) {
  Templates::AddText("Off", R"({"name": "A", "components": [{"type": "Tracer", "enabled": false}]})");
  Templates::Instantiate("Off");
  Frames(1);
  // Disabled from the beginning, the component gets no OnEnable and so no OnDisable either, unlike
  // one that is switched off after being added.
  EXPECT_THAT(TakeTrace(), ElementsAre("A:Awake"));
}

TEST_F(LifecycleTest, ChildSwitchedOffItselfStaysOffWhenItsParentComesBack) {
  GameObject* parent = World::Get().Create("P");
  GameObject* child = World::Get().Create("C", &parent->transform());
  GameObject* grandchild = World::Get().Create("G", &child->transform());
  grandchild->AddComponent<Tracer>();
  child->SetActive(false);
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_FALSE(grandchild->activeInHierarchy());
  child->SetActive(true);
  EXPECT_TRUE(grandchild->activeInHierarchy());
  // Switching the parent off and on leaves no trace, because the grandchild was already inactive
  // through its own parent. The last OnEnable comes from switching the middle object back on.
  EXPECT_THAT(TakeTrace(), ElementsAre("G:Awake", "G:OnEnable", "G:OnDisable", "G:OnEnable"));
}

// Destroys `victim` from its Update.
class Killer : public Component {
 public:
  GameObject* victim = nullptr;
  Component* victimComponent = nullptr;

 protected:
  void Update() override {
    // Either pointer may be set alone. Both are cleared below because the targets are freed at the
    // end of the frame and must not be passed to Destroy again in the next one.
    if (victim != nullptr) Destroy(victim);
    if (victimComponent != nullptr) Destroy(victimComponent);
    victim = nullptr;
    victimComponent = nullptr;
  }
};

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndSkipsTheVictimsRemainingUpdates) {
  GameObject* killerObject = World::Get().Create("K");
  auto* killer = killerObject->AddComponent<Killer>();
  GameObject* victim = World::Get().Create("V");
  victim->AddComponent<Tracer>();
  Ref<GameObject> ref(victim);
  Ref<Tracer> tracerRef(victim->GetComponent<Tracer>());
  // Lets the victim start first, so that the missing Update below cannot be explained by a
  // component that has not started.
  Frames(1);
  TakeTrace();

  killer->victim = victim;
  // Run the frame by hand to look between its steps.
  Time::Advance(HeadlessPlatform::kStep);
  World::Get().UpdatePass();
  // Destroy has only marked the object. Its memory and the references to it last until Flush, so
  // code running later in the same pass can still look at it.
  EXPECT_TRUE(victim->destroying());
  EXPECT_TRUE(ref) << "a reference stays valid until the end of the frame";
  EXPECT_THAT(TakeTrace(), IsEmpty()) << "the victim's own Update comes after the killer's";
  // Flush is where OnDisable and OnDestroy run and the object really goes. After it, references to
  // the object and to its component both read as empty.
  World::Get().Flush();
  EXPECT_THAT(TakeTrace(), ElementsAre("V:OnDisable", "V:OnDestroy"));
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_FALSE(tracerRef);
  EXPECT_EQ(World::Get().Find("V"), nullptr);
  // The killer's object is the one that is left.
  EXPECT_EQ(World::Get().ObjectCount(), 1u);
}

TEST_F(LifecycleTest, ReferenceToANewObjectInTheSameSlotStillReadsEmpty) {
  Ref<GameObject> old(World::Get().Create("Old"));
  Destroy(old.Get());
  // The frame's flush frees the old object, so its slot is open when the next object is created.
  Frames(1);
  GameObject* fresh = World::Get().Create("Fresh");
  // The old reference has to stay empty whether or not the new object took over the slot;
  // otherwise it would silently point at a stranger.
  EXPECT_FALSE(old);
  EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsSubtreeAndCutsItFromItsOwnParent) {
  GameObject* root = World::Get().Create("Root");
  GameObject* mid = World::Get().Create("Mid", &root->transform());
  GameObject* leaf = World::Get().Create("Leaf", &mid->transform());
  mid->AddComponent<Tracer>();
  leaf->AddComponent<Tracer>();
  Ref<GameObject> leafRef(leaf);
  Frames(1);
  TakeTrace();
  Destroy(mid);
  // The mark reaches the whole subtree inside Destroy, before any flush.
  EXPECT_TRUE(leaf->destroying());
  Frames(1);
  // Children are torn down before their parent, so the leaf is finished before the middle object
  // gets its OnDisable.
  EXPECT_THAT(TakeTrace(), ElementsAre("Leaf:OnDisable", "Leaf:OnDestroy", "Mid:OnDisable", "Mid:OnDestroy"));
  EXPECT_FALSE(leafRef);
  // The surviving parent must drop its link to the destroyed child, or it would keep a pointer to
  // freed memory.
  EXPECT_EQ(root->transform().childCount(), 0);
  EXPECT_EQ(World::Get().ObjectCount(), 1u);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheOthersRunning) {
  GameObject* o = World::Get().Create("A");
  auto* killer = o->AddComponent<Killer>();
  auto* tracer = o->AddComponent<Tracer>();
  Ref<Killer> killerRef(killer);
  // The component destroys itself from its own Update, so it has to stay valid until that call has
  // returned.
  killer->victimComponent = killer;
  Frames(2);
  EXPECT_FALSE(killerRef);
  EXPECT_EQ(o->GetComponent<Killer>(), nullptr);
  EXPECT_EQ(o->GetComponent<Tracer>(), tracer);
  EXPECT_EQ(o->components().size(), 1u);
  // The Tracer comes after the destroyed component on the same object and still gets its Update in
  // both frames.
  EXPECT_EQ(tracer->updates, 2);
}

TEST_F(LifecycleTest, OnDestroyRunsOnlyForComponentsThatAwoke) {
  Templates::AddText("Sleeper", R"({"name": "Z", "active": false, "components": [{"type": "Tracer"}]})");
  GameObject* o = Templates::Instantiate("Sleeper");
  Destroy(o);
  Frames(1);
  // Teardown mirrors waking: a component that never had Awake gets neither OnDisable nor
  // OnDestroy, yet the object itself is removed.
  EXPECT_THAT(TakeTrace(), IsEmpty());
  EXPECT_EQ(World::Get().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, InactiveObjectThatAwokeIsDestroyedWithoutASecondDisable) {
  GameObject* o = World::Get().Create("A");
  o->AddComponent<Tracer>();
  o->SetActive(false);
  Destroy(o);
  // A second Destroy before the flush changes nothing, as the single OnDestroy below shows. A null
  // object or component is accepted as well.
  Destroy(o);
  Destroy(static_cast<GameObject*>(nullptr));
  Destroy(static_cast<Component*>(nullptr));
  Frames(1);
  // OnDisable already ran when the object was switched off, so the teardown goes straight to
  // OnDestroy.
  EXPECT_THAT(TakeTrace(), ElementsAre("A:Awake", "A:OnEnable", "A:OnDisable", "A:OnDestroy"));
}

// Leaves something behind when it goes: another object's destruction, a new child and a new
// component on its own dying object.
class Heir : public Component {
 public:
  GameObject* alsoDestroy = nullptr;
  bool spawnChild = false;
  bool addComponent = false;

 protected:
  // Runs during the flush, so each of these options changes the world while it is being cleaned
  // up.
  void OnDestroy() override {
    if (alsoDestroy != nullptr) Destroy(alsoDestroy);
    if (spawnChild) World::Get().Create("Orphan", &transform())->AddComponent<Tracer>();
    if (addComponent) gameObject().AddComponent<Tracer>();
  }
};

TEST_F(LifecycleTest, ObjectDestroyedFromOnDestroyGoesInTheSameFlush) {
  GameObject* a = World::Get().Create("A");
  GameObject* b = World::Get().Create("B");
  b->AddComponent<Tracer>();
  a->AddComponent<Heir>()->alsoDestroy = b;
  Destroy(a);
  Frames(1);
  EXPECT_EQ(World::Get().ObjectCount(), 0u);
  // B starts and updates normally in this frame, because it is not marked until A's OnDestroy runs
  // in the flush. The same flush then picks it up instead of leaving it for the next frame.
  EXPECT_THAT(TakeTrace(), ElementsAre("B:Awake", "B:OnEnable", "B:Start", "B:Update", "B:OnDisable", "B:OnDestroy"));
}

TEST_F(LifecycleTest, WhatOnDestroyAddsToTheDyingObjectGoesWithIt) {
  GameObject* a = World::Get().Create("A");
  auto* heir = a->AddComponent<Heir>();
  heir->spawnChild = true;
  heir->addComponent = true;
  World::Get().Create("Other")->AddComponent<Tracer>();
  Destroy(a);
  Frames(3);
  // Only "Other" is left: the child and the component added in OnDestroy are removed along with
  // the dying object and do not outlive it.
  EXPECT_EQ(World::Get().ObjectCount(), 1u);
  EXPECT_EQ(World::Get().Find("Orphan"), nullptr);
  // Three updates in three frames show that additions during the flush did not disturb an
  // unrelated object.
  EXPECT_EQ(World::Get().Find("Other")->GetComponent<Tracer>()->updates, 3);
}

TEST_F(LifecycleTest, FindByNameAndTagSeesOnlyActiveObjectsNotBeingDestroyed) {
  GameObject* a = World::Get().Create("Bat");
  a->SetTag("Enemy");
  GameObject* b = World::Get().Create("Bat");
  b->SetTag("Enemy");
  GameObject* c = World::Get().Create("Ghost");
  c->SetTag("Enemy");
  World::Get().Create("Hero")->SetTag("Player");

  // Two objects share this name; the one created first is returned.
  EXPECT_EQ(World::Get().Find("Bat"), a);
  EXPECT_EQ(World::Get().FindWithTag("Player")->name(), "Hero");
  EXPECT_EQ(World::Get().FindGameObjectsWithTag("Enemy").size(), 3u);
  EXPECT_TRUE(c->CompareTag("Enemy"));

  a->SetActive(false);
  // With the first one inactive the search moves on to the second instead of giving up.
  EXPECT_EQ(World::Get().Find("Bat"), b);
  Destroy(b);
  // No frame has run since Destroy, so the object still exists; being marked is enough to hide it.
  EXPECT_EQ(World::Get().Find("Bat"), nullptr);
  // Of the three tagged objects one is inactive and one is marked, which leaves the third.
  EXPECT_EQ(World::Get().FindGameObjectsWithTag("Enemy"), std::vector<GameObject*>{c});
  EXPECT_EQ(World::Get().FindWithTag("Nobody"), nullptr);
  EXPECT_EQ(World::Get().FindObjectOfType<Tracer>(), nullptr);
}

TEST_F(LifecycleTest, GetComponentInChildrenSearchesDepthFirstAndSkipsInactiveUnlessAsked) {
  GameObject* root = World::Get().Create("Root");
  GameObject* a = World::Get().Create("A", &root->transform());
  GameObject* b = World::Get().Create("B", &root->transform());
  auto* ta = a->AddComponent<Tracer>();
  auto* tb = b->AddComponent<Tracer>();
  EXPECT_EQ(root->GetComponentInChildren<Tracer>(), ta);
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Tracer>(), tb);
  // Passing true includes inactive objects, which brings the first child back as the first match.
  EXPECT_EQ(root->GetComponentInChildren<Tracer>(true), ta);
  std::vector<Tracer*> all;
  root->GetComponentsInChildren(all, true);
  EXPECT_EQ(all, (std::vector<Tracer*>{ta, tb}));
}

// Checks in Awake that the object's whole tree already exists.
class TreeChecker : public Component {
 public:
  bool sawChild = false;

 protected:
  // The path is resolved from the root through two levels, so this is true only if the children
  // and grandchildren were built and linked before Awake ran.
  void Awake() override { sawChild = transform().Find("Body/Eye") != nullptr; }
};

TEST_F(LifecycleTest, AwakeOfATemplateRootSeesItsWholeTree) {
  // The template names its component types as text, so the class has to be registered before it
  // can be instantiated.
  ComponentRegistry::Add<TreeChecker>("TreeChecker");
  Templates::AddText("Tree", R"({"name": "Root", "components": [{"type": "TreeChecker"}],
      "children": [{"name": "Body", "children": [{"name": "Eye"}]}]})");
  GameObject* o = Templates::Instantiate("Tree");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->GetComponent<TreeChecker>()->sawChild);
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// Counts its own frames; has no Update or no LateUpdate of its own when asked.
class Counter : public Component {
 public:
  int updates = 0;
  int lateUpdates = 0;
};
// Overrides Update alone, so its count shows exactly how many update passes reached it.
class UpdateOnly : public Counter {
 protected:
  void Update() override { ++updates; }
};
// The counterpart that overrides LateUpdate alone. It is also a sibling of the class above for the
// look-up test.
class LateOnly : public Counter {
 protected:
  void LateUpdate() override { ++lateUpdates; }
};

// A pool the size of a few of the World's bit words, switched on and off in patterns that cross
// word edges, with a flush compacting the creation order in between: exactly the objects that
// are on update, every frame, in creation order, and each starts once.
TEST_F(LifecycleTest, PooledObjectsSwitchedOnAndOffUpdateExactlyWhileOnAcrossFlushes) {
  constexpr int kPool = 200;
  std::vector<GameObject*> pool;
  std::vector<UpdateOnly*> counters;
  for (int i = 0; i < kPool; ++i) {
    GameObject* o = World::Get().Create("P" + std::to_string(i));
    counters.push_back(o->AddComponent<UpdateOnly>());
    o->AddComponent<LateOnly>();
    // Switched off only after both components were added, so they have had Awake but no Start when
    // the steps begin.
    o->SetActive(false);
    pool.push_back(o);
  }
  // Holds the updates each object should have had so far. It is never reset, so one missed or
  // extra update also fails the checks of later steps.
  std::vector<int> expected(kPool, 0);
  struct Step {
    int first, last, every;
    bool on;
    int frames;
  };
  // Ranges straddle 64 and 128; the destroyed objects shift everything after them.
  const Step steps[] = {{0, 199, 1, true, 2}, {60, 70, 1, false, 3}, {0, 199, 3, false, 1},
                        {62, 130, 2, true, 2}, {0, 199, 1, false, 1}, {127, 129, 1, true, 4}};
  for (const Step& s : steps) {
    for (int i = s.first; i <= s.last; i += s.every) {
      // Destroyed objects leave a null entry, so the indexes of the others stay the same in all
      // steps.
      if (pool[static_cast<size_t>(i)] != nullptr) pool[static_cast<size_t>(i)]->SetActive(s.on);
    }
    if (&s == &steps[2]) {
      // Destroy a few early ones: the order behind them closes up at the flush.
      for (int i = 1; i < 40; i += 7) {
        // The objects hit are 1, 8, 15, 22, 29 and 36. Numbers 15 and 36 were just switched off by
        // this step and the other four are on, so the flush removes both kinds.
        Destroy(pool[static_cast<size_t>(i)]);
        pool[static_cast<size_t>(i)] = nullptr;
        counters[static_cast<size_t>(i)] = nullptr;
      }
    }
    Frames(s.frames);
    for (int i = 0; i < kPool; ++i) {
      if (counters[static_cast<size_t>(i)] == nullptr) continue;
      // Nothing switches while the frames run, so an object that is active now was active for all
      // of them. Object 128 is on for 2, 3, 1 and 2 frames, off for one step, then on for 4, which
      // makes 12; object 64 ends at 2 + 2 = 4.
      if (pool[static_cast<size_t>(i)]->activeInHierarchy()) expected[static_cast<size_t>(i)] += s.frames;
      EXPECT_EQ(counters[static_cast<size_t>(i)]->updates, expected[static_cast<size_t>(i)]) << "object " << i;
    }
  }
}

TEST_F(LifecycleTest, AClassWithOnlyOneOfUpdateAndLateUpdateStillGetsThatOneEveryFrame) {
  GameObject* o = World::Get().Create("O");
  auto* early = o->AddComponent<UpdateOnly>();
  auto* late = o->AddComponent<LateOnly>();
  Frames(3);
  EXPECT_EQ(early->updates, 3);
  EXPECT_EQ(late->lateUpdates, 3);
  o->SetActive(false);
  Frames(2);
  o->SetActive(true);
  Frames(2);
  // 3 frames, then 2 while switched off that must not count, then 2 more make 5.
  EXPECT_EQ(early->updates, 5);
  EXPECT_EQ(late->lateUpdates, 5);
}

// Switches the named Tracer on during its own Update.
class Enabler : public Component {
 public:
  Component* target = nullptr;

 protected:
  void Update() override {
    // SetEnabled runs the target's OnEnable right here, in the middle of the update pass. The
    // pointer is then cleared so that this happens once per request.
    if (target != nullptr) target->SetEnabled(true);
    target = nullptr;
  }
};

// Look-ups remember per class whether a cast holds: a base class finds a derived component, a
// sibling class does not, whichever was asked first and however often.
TEST_F(LifecycleTest, GetComponentByABaseClassFindsDerivedOnesAndNeverASiblingClass) {
  GameObject* early = World::Get().Create("E");
  auto* e = early->AddComponent<UpdateOnly>();
  GameObject* late = World::Get().Create("L");
  auto* l = late->AddComponent<LateOnly>();
  GameObject* both = World::Get().Create("B");
  auto* bl = both->AddComponent<LateOnly>();
  auto* be = both->AddComponent<UpdateOnly>();
  // The first round fills the remembered answers and the later ones use them, so a wrong entry
  // would show up even if the first look-up was right.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(late->GetComponent<UpdateOnly>(), nullptr);
    EXPECT_EQ(early->GetComponent<LateOnly>(), nullptr);
    EXPECT_EQ(early->GetComponent<UpdateOnly>(), e);
    EXPECT_EQ(late->GetComponent<Counter>(), static_cast<Counter*>(l));
    EXPECT_EQ(early->GetComponent<Counter>(), static_cast<Counter*>(e));
    EXPECT_EQ(both->GetComponent<UpdateOnly>(), be);
    EXPECT_EQ(both->GetComponent<LateOnly>(), bl);
    // Both components match the base class, and the one added first wins. The same rule decides
    // the look-up by Component below.
    EXPECT_EQ(both->GetComponent<Counter>(), static_cast<Counter*>(bl));
    EXPECT_EQ(both->GetComponent<Tracer>(), nullptr);
    EXPECT_EQ(both->GetComponent<Component>(), static_cast<Component*>(bl));
  }
}

TEST_F(LifecycleTest, AComponentSwitchedOnByAnEarlierOneUpdatesInThatFrameAndByALaterOneFromTheNext) {
  GameObject* a = World::Get().Create("A");
  auto* enablerFirst = a->AddComponent<Enabler>();
  GameObject* b = World::Get().Create("B");
  auto* later = b->AddComponent<Tracer>();
  GameObject* c = World::Get().Create("C");
  auto* earlier = c->AddComponent<Tracer>();
  GameObject* d = World::Get().Create("D");
  auto* enablerLast = d->AddComponent<Enabler>();
  // Lets both Tracers start now, so that no Start entry mixes into the traces checked later.
  Frames(1);
  later->SetEnabled(false);
  earlier->SetEnabled(false);
  TakeTrace();
  enablerFirst->target = later;  // B comes after A in creation order
  enablerLast->target = earlier;  // C comes before D
  Frames(1);
  // When A enables B, the pass has not reached B yet, so B still updates in this frame. When D
  // enables C, the pass is already beyond C, which therefore gets just its OnEnable.
  EXPECT_THAT(TakeTrace(), ElementsAre("B:OnEnable", "B:Update", "C:OnEnable"));
  Frames(1);
  // From the next frame on both update in plain creation order, whoever switched them on.
  EXPECT_THAT(TakeTrace(), ElementsAre("B:Update", "C:Update"));
}

}  // namespace
}  // namespace tw::test
