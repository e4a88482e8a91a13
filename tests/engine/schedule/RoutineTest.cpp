/*
 * Starts coroutines on components and checks on which frame each one goes on and what ends it. A
 * routine runs at once up to its first wait; from there the scheduler resumes it as frames are
 * stepped. Each step writes its name and the frame count into the shared trace. Stopping,
 * deactivation and destruction are checked by a silent trace, mostly together with a running count
 * of zero.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void Note(const std::string& what) { Trace().push_back(what + "@" + std::to_string(Time::frameCount)); }

class Runner : public Component {
 public:
  bool flag = false;

  // The name is taken by value because a coroutine keeps its parameters across waits. A reference
  // to the caller's temporary string would dangle after the first co_await.
  Routine GameWait(std::string name, float seconds) {
    Note(name + ":begin");
    co_await WaitForSeconds{seconds};
    Note(name + ":end");
  }
  Routine RealWait(std::string name, float seconds) {
    Note(name + ":begin");
    co_await WaitForSecondsRealtime{seconds};
    Note(name + ":end");
  }
  // Writes its name once per frame, then the done line one frame after the last: started in frame
  // 0 with a count of 2 it gives f@0, f@1 and f:done@2. Unlike the fixture's Frames it does not
  // step the engine.
  Routine Frames(std::string name, int count) {
    for (int i = 0; i < count; ++i) {
      Note(name);
      co_await NextFrame{};
    }
    Note(name + ":done");
  }
  Routine UntilFlag() {
    Note("until:begin");
    // The condition reads a member through this, so the component has to live as long as the wait
    // does.
    co_await WaitUntil{[this] { return flag; }};
    Note("until:end");
  }
  Routine WaitFor(RoutineId other) {
    co_await WaitForRoutine{other};
    Note("after");
  }
  Routine Instant() {
    Note("instant");
    // With no co_await in the body, this is what makes the function a coroutine.
    co_return;
  }
  // Invoke is given member functions without arguments, so these two wrap the start of a routine.
  void StartUntilFromCall() { StartCoroutine(UntilFlag()); }
  void StartGameWaitFromCall() { StartCoroutine(GameWait("zero", 0)); }
};

class RoutineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    runner = World::Get().Create("Runner")->AddComponent<Runner>();
  }
  Runner* runner = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
  runner->StartCoroutine(runner->Frames("f", 2));
  EXPECT_THAT(TakeTrace(), ElementsAre("f@0"));
  Frames(3);
  EXPECT_THAT(TakeTrace(), ElementsAre("f@1", "f:done@2"));
  EXPECT_EQ(Scheduler::Get().RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutineWithoutWaitsFinishesInsideStart) {
  const RoutineId id = runner->StartCoroutine(runner->Instant());
  EXPECT_THAT(TakeTrace(), ElementsAre("instant@0"));
  EXPECT_FALSE(Scheduler::Get().IsRunning(id));
}

struct WaitCase {
  const char* name;
  bool realTime;
  float seconds;
  float timeScale;
  // Equal bounds mean that the wait must not end at all within that many frames.
  int notBefore;
  int by;
};

class RoutineWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, WaitsTheRightClock) {
  const WaitCase& c = GetParam();
  Time::timeScale = c.timeScale;
  runner->StartCoroutine(c.realTime ? runner->RealWait("w", c.seconds) : runner->GameWait("w", c.seconds));
  // Throws away the begin line, which was written during the start, so that just the end line is
  // counted.
  TakeTrace();
  Frames(c.notBefore);
  EXPECT_THAT(TakeTrace(), IsEmpty());
  Frames(c.by - c.notBefore);
  EXPECT_EQ(TakeTrace().size(), c.by > c.notBefore ? 1u : 0u);
}

// Game waits stretch with the scale: one second at 0.1 takes 600 frames. Real waits ignore it, so
// half a second is 30 frames at a scale of 0.1 as well.
INSTANTIATE_TEST_SUITE_P(Cases, RoutineWaitTest,
                         ::testing::Values(WaitCase{"Game", false, 1.0f, 1.0f, 59, 61},
                                           WaitCase{"GameTenth", false, 1.0f, 0.1f, 599, 601},
                                           WaitCase{"GameZeroScaleNever", false, 0.1f, 0.0f, 1000, 1000},
                                           WaitCase{"RealAtZeroScale", true, 1.0f, 0.0f, 59, 61},
                                           WaitCase{"RealAtTenth", true, 0.5f, 0.1f, 29, 31},
                                           WaitCase{"ZeroSecondsIsNextFrame", false, 0.0f, 1.0f, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, GameWaitFrozenAtZeroScaleGoesOnWhenTimeRuns) {
  Time::timeScale = 0;
  runner->StartCoroutine(runner->GameWait("w", 0.11f));
  runner->StartCoroutine(runner->Frames("f", 1));
  TakeTrace();
  Frames(100);
  EXPECT_THAT(TakeTrace(), ElementsAre("f:done@1")) << "frame waits go on while paused";
  Time::timeScale = 1;
  Frames(7);
  // 0.11 seconds are 6.6 frames, so the wait ends on the seventh frame after time runs again. The
  // 100 paused frames add nothing to it.
  EXPECT_THAT(TakeTrace(), ElementsAre("w:end@107"));
}

TEST_F(RoutineTest, SeveralRoutinesOfOneComponentRunSideBySide) {
  runner->StartCoroutine(runner->Frames("a", 2));
  runner->StartCoroutine(runner->Frames("b", 2));
  Frames(2);
  EXPECT_THAT(TakeTrace(), ElementsAre("a@0", "b@0", "a@1", "b@1", "a:done@2", "b:done@2"));
}

TEST_F(RoutineTest, WaitUntilIsCheckedOnceAFrameFromTheNextFrame) {
  runner->flag = true;
  runner->StartCoroutine(runner->UntilFlag());
  EXPECT_THAT(TakeTrace(), ElementsAre("until:begin@0"));
  // The flag was true at the start and is cleared before the first check. A condition tested at
  // once would have let the routine through in frame 0.
  runner->flag = false;
  Frames(5);
  EXPECT_THAT(TakeTrace(), IsEmpty());
  runner->flag = true;
  Frames(1);
  EXPECT_THAT(TakeTrace(), ElementsAre("until:end@6"));
}

TEST_F(RoutineTest, RoutineStartedByAScheduledCallWaitsAtLeastOneFrame) {
  // Both waits are already met when they begin in frame 1. They must still hold until frame 2 and
  // not be resumed by the same frame that started them.
  runner->flag = true;
  runner->Invoke(&Runner::StartUntilFromCall, 0);
  runner->Invoke(&Runner::StartGameWaitFromCall, 0);
  Frames(1);
  EXPECT_THAT(TakeTrace(), ElementsAre("until:begin@1", "zero:begin@1"));
  Frames(1);
  EXPECT_THAT(TakeTrace(), ElementsAre("until:end@2", "zero:end@2"));
}

TEST_F(RoutineTest, WaitForRoutineResumesOnceTheOtherHasFinished) {
  const RoutineId first = runner->StartCoroutine(runner->Frames("first", 3));
  runner->StartCoroutine(runner->WaitFor(first));
  Frames(5);
  // The waiting routine was started second, so its turn comes after the first has finished, and
  // both lines fall in frame 3.
  EXPECT_THAT(TakeTrace(), ElementsAre("first@0", "first@1", "first@2", "first:done@3", "after@3"));
}

TEST_F(RoutineTest, StopEndsOneRoutineAndStopAllEndsTheRest) {
  const RoutineId a = runner->StartCoroutine(runner->Frames("a", 10));
  runner->StartCoroutine(runner->Frames("b", 10));
  runner->StartCoroutine(runner->Frames("c", 10));
  TakeTrace();
  runner->StopCoroutine(a);
  EXPECT_FALSE(Scheduler::Get().IsRunning(a));
  Frames(1);
  EXPECT_THAT(TakeTrace(), ElementsAre("b@1", "c@1"));
  runner->StopAllCoroutines();
  Frames(2);
  EXPECT_THAT(TakeTrace(), IsEmpty());
  EXPECT_EQ(Scheduler::Get().RunningCount(), 0u);
}

TEST_F(RoutineTest, DeactivationEndsTheRoutinesForGood) {
  runner->StartCoroutine(runner->Frames("f", 10));
  // Would be due after three frames, well within the ten stepped below, so the silence shows that
  // it is gone and not just late.
  runner->StartCoroutine(runner->GameWait("w", 0.05f));
  Frames(1);
  TakeTrace();
  runner->gameObject().SetActive(false);
  // The count drops inside SetActive, before any frame runs. Activating the object again does not
  // bring the routines back.
  EXPECT_EQ(Scheduler::Get().RunningCount(), 0u);
  runner->gameObject().SetActive(true);
  Frames(10);
  EXPECT_THAT(TakeTrace(), IsEmpty());
}

TEST_F(RoutineTest, DeactivatingAParentEndsTheChildsRoutines) {
  GameObject* parent = World::Get().Create("P");
  runner->transform().SetParent(&parent->transform());
  runner->StartCoroutine(runner->Frames("f", 10));
  TakeTrace();
  // The child is not switched off itself; losing its active parent is enough to end its routines.
  parent->SetActive(false);
  Frames(3);
  EXPECT_THAT(TakeTrace(), IsEmpty());
  EXPECT_EQ(Scheduler::Get().RunningCount(), 0u);
}

TEST_F(RoutineTest, DestructionEndsTheRoutinesAtTheEndOfTheFrame) {
  runner->StartCoroutine(runner->Frames("f", 10));
  TakeTrace();
  // Takes effect at the end of the next frame, so the routine still writes f@1. After that the
  // pointer must not be used.
  Destroy(runner);
  Frames(3);
  EXPECT_THAT(TakeTrace(), ElementsAre("f@1"));
  EXPECT_EQ(Scheduler::Get().RunningCount(), 0u);
}

// Stops itself, or deactivates its own object, from inside its routine.
class SelfStopper : public Component {
 public:
  Routine StopSelf() {
    Note("s");
    // Called by the very routine it ends. A running coroutine cannot be taken down in the middle
    // of its body, so it goes on to the next co_await and is not resumed from there.
    StopAllCoroutines();
    co_await NextFrame{};
    Note("never");
  }
  Routine DeactivateSelf() {
    co_await NextFrame{};
    Note("d");
    gameObject().SetActive(false);
    co_await NextFrame{};
    Note("never");
  }
};

TEST_F(RoutineTest, RoutineThatEndsItselfStopsAtItsNextWait) {
  auto* s = World::Get().Create("S")->AddComponent<SelfStopper>();
  // Runs its StopAllCoroutines inside this start, before the second routine exists, so the second
  // one is not stopped by it and reaches d@1.
  s->StartCoroutine(s->StopSelf());
  s->StartCoroutine(s->DeactivateSelf());
  Frames(4);
  EXPECT_THAT(TakeTrace(), ElementsAre("s@0", "d@1"));
  EXPECT_EQ(Scheduler::Get().RunningCount(), 0u);
}

}  // namespace
}  // namespace tw::test
