// A widget's callbacks: listeners may change the list while it is being called.
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/UIEvent.h"

namespace {

TEST(UIEvent, AListenerAddedDuringACallWaitsForTheNextInvoke) {
  tw::UIEvent<int> event;
  std::string calls;
  event.AddListener([&](int v) {
    calls += "a" + std::to_string(v);
    // Each call adds one more listener, so the second Invoke calls two of them and leaves three.
    event.AddListener([&](int w) { calls += "b" + std::to_string(w); });
  });
  event.Invoke(1);
  EXPECT_EQ(calls, "a1");
  EXPECT_EQ(event.ListenerCount(), 2u);
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls, "a2b2");
}

TEST(UIEvent, RemovingAllDuringACallStillCallsTheRestOnceAndKeepsLaterAdds) {
  tw::UIEvent<> event;
  std::string calls;
  event.AddListener([&] {
    calls += "a";
    event.AddListener([&] { calls += "dropped"; });
    // Clears the list but not the round under way: b is still called, while the listener added
    // just before is gone for good.
    event.RemoveAllListeners();
    event.AddListener([&] { calls += "c"; });
  });
  event.AddListener([&] { calls += "b"; });
  event.Invoke();
  EXPECT_EQ(calls, "ab") << "the listeners there at the start are all called";
  EXPECT_EQ(event.ListenerCount(), 1u);
  calls.clear();
  event.Invoke();
  EXPECT_EQ(calls, "c");
}

TEST(UIEvent, ACallThatRaisesTheSameEventAgainCallsEachListenerAgain) {
  tw::UIEvent<int> event;
  std::string calls;
  event.AddListener([&](int depth) {
    calls += std::to_string(depth);
    // The depth limit ends the recursion: 0 raises 1, 1 raises 2, and 2 raises nothing. Each
    // nested Invoke runs to its end inside the outer one.
    if (depth < 2) event.Invoke(depth + 1);
  });
  event.Invoke(0);
  EXPECT_EQ(calls, "012");
  EXPECT_EQ(event.ListenerCount(), 1u);
}

}  // namespace
