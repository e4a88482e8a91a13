/*
 * Schedules member functions to run later in game time and checks which of them run, in which
 * order and on which frame. Each step writes its letter and the frame count, so "A@3" means that A
 * ran in frame 3. Calls fall due by scaled time, and even one without a delay waits for a later
 * frame. Cancelled calls and those of a destroyed component show up as missing entries.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Scheduled steps that write the frame they ran in.
class Caller : public Component {
 public:
  void A() { Note("A"); }
  void B() { Note("B"); }
  void C() { Note("C"); }
  // Schedules from inside a running call. If a zero delay could run in the same pass, such a chain
  // might never let the frame end.
  void Again() {
    Note("Again");
    Invoke(&Caller::A, 0);
  }
  void CancelB() {
    Note("CancelB");
    CancelInvoke(&Caller::B);
  }
  float updateDelay = -1;  // schedules A from the next Update when >= 0

 protected:
  void Update() override {
    if (updateDelay >= 0) {
      Invoke(&Caller::A, updateDelay);
      // Back to a negative value, so the request is made once and not on every Update.
      updateDelay = -1;
      // Anything scheduled here must not run in this frame.
      Note("scheduled");
    }
  }

 private:
  void Note(const char* what) {
    Trace().push_back(std::string(what) + "@" + std::to_string(Time::frameCount));
  }
};

class InvokeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    caller = World::Get().Create("Caller")->AddComponent<Caller>();
  }
  Caller* caller = nullptr;
};

TEST_F(InvokeTest, CallWithNoDelayRunsOnTheNextFrameNotTheOneThatScheduledIt) {
  // Uses up frame 1, so the request is made by the Update of frame 2.
  Frames(1);
  caller->updateDelay = 0;
  Frames(1);
  EXPECT_THAT(TakeTrace(), ElementsAre("scheduled@2"));
  Frames(1);
  EXPECT_THAT(TakeTrace(), ElementsAre("A@3"));
}

TEST_F(InvokeTest, CallScheduledByACallRunsOnALaterFrame) {
  caller->Invoke(&Caller::Again, 0);
  Frames(3);
  EXPECT_THAT(TakeTrace(), ElementsAre("Again@1", "A@2"));
}

TEST_F(InvokeTest, CallsRunInDueOrderAndTiesInScheduleOrder) {
  caller->Invoke(&Caller::C, 0.5f);
  caller->Invoke(&Caller::A, 0.21f);
  caller->Invoke(&Caller::B, 0.21f);
  // Scheduled last but due before C at 0.5, so it runs third.
  caller->Invoke(&Caller::A, 0.3f);
  // Everything falls due within one long frame.
  Time::Advance(1.0f);
  Scheduler::Get().RunDueCalls();
  EXPECT_THAT(TakeTrace(), ElementsAre("A@1", "B@1", "A@1", "C@1"));
}

struct DelayCase {
  const char* name;
  float delay;
  float timeScale;
  // The two bounds leave a frame either side for rounding. Half a second is 30 frames, so nothing
  // has run after 29 and the call has run after 31; at a scale of 0.1 the same delay takes 300.
  int notBefore;  // the call has not run after this many frames
  int by;         // and has run after this many
};

class InvokeDelayTest : public InvokeTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(InvokeDelayTest, RunsAfterItsDelayInGameTime) {
  const DelayCase& c = GetParam();
  Time::timeScale = c.timeScale;
  caller->Invoke(&Caller::A, c.delay);
  Frames(c.notBefore);
  EXPECT_THAT(TakeTrace(), IsEmpty());
  Frames(c.by - c.notBefore);
  EXPECT_EQ(TakeTrace().size(), 1u);
  EXPECT_FALSE(caller->IsInvoking(&Caller::A));
}

INSTANTIATE_TEST_SUITE_P(Cases, InvokeDelayTest,
                         ::testing::Values(DelayCase{"HalfSecond", 0.5f, 1.0f, 29, 31},
                                           DelayCase{"TenthScale", 0.5f, 0.1f, 299, 301},
                                           DelayCase{"DoubleScale", 1.0f, 2.0f, 29, 31},
                                           DelayCase{"NegativeIsNextFrame", -3.0f, 1.0f, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// At zero scale even the call without a delay waits, although frames go by. Time runs again from
// frame 121. B needs 0.11 seconds, or 6.6 frames, so it runs on the seventh, frame 127.
TEST_F(InvokeTest, NothingRunsWhileTimeScaleIsZero) {
  caller->Invoke(&Caller::A, 0);
  caller->Invoke(&Caller::B, 0.11f);
  Time::timeScale = 0;
  Frames(120);
  EXPECT_THAT(TakeTrace(), IsEmpty());
  EXPECT_TRUE(caller->IsInvoking(&Caller::A));
  Time::timeScale = 1;
  Frames(1);
  EXPECT_THAT(TakeTrace(), ElementsAre("A@121"));
  Frames(6);
  EXPECT_THAT(TakeTrace(), ElementsAre("B@127"));
}

TEST_F(InvokeTest, CancelOneOrAll) {
  caller->Invoke(&Caller::A, 0.11f);
  caller->Invoke(&Caller::B, 0.11f);
  caller->Invoke(&Caller::B, 0.21f);
  caller->Invoke(&Caller::C, 0.11f);
  EXPECT_TRUE(caller->IsInvoking(&Caller::B));
  // Drops both waiting calls of B, the one at 0.11 and the one at 0.21, and leaves the other steps
  // alone.
  caller->CancelInvoke(&Caller::B);
  EXPECT_FALSE(caller->IsInvoking(&Caller::B));
  EXPECT_TRUE(caller->IsInvoking(&Caller::A));
  Frames(20);
  EXPECT_THAT(TakeTrace(), ElementsAre("A@7", "C@7"));

  caller->Invoke(&Caller::A, 0.11f);
  caller->Invoke(&Caller::C, 0.21f);
  // Without an argument it drops everything this component has scheduled.
  caller->CancelInvoke();
  Frames(20);
  EXPECT_THAT(TakeTrace(), IsEmpty());
}

// Both calls fall due on frame 7, and ties run in schedule order, so CancelB goes first. B must be
// dropped even though it is already due.
TEST_F(InvokeTest, CallCancelledByAnEarlierCallOfTheSameFrameDoesNotRun) {
  caller->Invoke(&Caller::CancelB, 0.11f);
  caller->Invoke(&Caller::B, 0.11f);
  Frames(10);
  EXPECT_THAT(TakeTrace(), ElementsAre("CancelB@7"));
}

TEST_F(InvokeTest, CallsOfADestroyedComponentAreDropped) {
  caller->Invoke(&Caller::A, 0.11f);
  // From the next frame on the component is gone, so the test must not use caller again.
  Destroy(&caller->gameObject());
  Frames(20);
  EXPECT_THAT(TakeTrace(), IsEmpty());
}

}  // namespace
}  // namespace tw::test
