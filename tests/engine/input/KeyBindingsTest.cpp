// Rebinding the keyboard actions: a key serves one action, the menu keys are never taken, and the
// game reads moves, confirm and back through the bindings.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Localization.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"

namespace tw {
namespace {

// One attempt to rebind a single action, starting from the default keys.
struct BindCase {
  const char* name;
  Action action;
  Key key;
  KeyBindings::Result result;
  Action holder;  ///< reported for Taken
};

class BindTest : public ::testing::TestWithParam<BindCase> {};

TEST_P(BindTest, AConflictIsRefusedAndKeepsTheOldKey) {
  const BindCase& c = GetParam();
  KeyBindings b;
  const Key before = b.Get(c.action);
  // Action::Count stands for no action, here and in what ActionOf returns.
  Action holder = Action::Count;
  EXPECT_EQ(b.Bind(c.action, c.key, &holder), c.result);
  if (c.result == KeyBindings::Result::Bound) {
    EXPECT_EQ(b.Get(c.action), c.key);
    // Binding moves the action to the new key, and its former key then belongs to no action.
    EXPECT_EQ(b.ActionOf(before), Action::Count) << "the old key is free again";
  } else {
    EXPECT_EQ(b.Get(c.action), before) << "a refused key leaves the binding as it was";
    // Compares the whole set with the defaults, so a refusal may not have changed any other action
    // either. This also covers binding a key the action already has.
    EXPECT_EQ(b, KeyBindings{});
  }
  if (c.result == KeyBindings::Result::Taken) {
    EXPECT_EQ(holder, c.holder);
  }
}

// Q belongs to Item2 by default, so asking for it for MoveUp is Taken and names Item2. P is
// already Pause's own key and gives Unchanged, not a conflict with itself. Arrows, Enter, Escape,
// pad buttons and the Count value are Reserved whatever the action.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindTest,
    ::testing::Values(BindCase{"FreeKey", Action::MoveUp, Key::I, KeyBindings::Result::Bound, Action::Count},
                      BindCase{"ShiftForAnItem", Action::Item1, Key::LeftShift, KeyBindings::Result::Bound, Action::Count},
                      BindCase{"ItemKeyForMoving", Action::MoveUp, Key::Q, KeyBindings::Result::Taken, Action::Item2},
                      BindCase{"ConfirmKeyForBack", Action::Back, Key::Space, KeyBindings::Result::Taken, Action::Confirm},
                      BindCase{"SameKeyAgain", Action::Pause, Key::P, KeyBindings::Result::Unchanged, Action::Count},
                      BindCase{"ArrowKept", Action::MoveLeft, Key::Left, KeyBindings::Result::Reserved, Action::Count},
                      BindCase{"EnterKept", Action::Confirm, Key::Enter, KeyBindings::Result::Reserved, Action::Count},
                      BindCase{"EscapeKept", Action::Pause, Key::Escape, KeyBindings::Result::Reserved, Action::Count},
                      BindCase{"PadShoulderKept", Action::Item1, Key::PadRightShoulder, KeyBindings::Result::Reserved,
                               Action::Count},
                      BindCase{"NoSuchKey", Action::Item1, Key::Count, KeyBindings::Result::Reserved, Action::Count}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyBindings, ASetWithAKeyTwiceOrAMenuKeyIsNotTaken) {
  KeyBindings out;
  // Moves out away from the defaults first, so that a refused set that still wrote something, even
  // the defaults, would show in the comparison with kept.
  ASSERT_TRUE(out.Bind(Action::MoveUp, Key::I) == KeyBindings::Result::Bound);
  const KeyBindings kept = out;
  std::array<Key, KeyBindings::kActions> keys{};
  // The array is indexed by the action's value, so starting from the defaults gives a valid set in
  // which the test then spoils one entry.
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = KeyBindings::Default(static_cast<Action>(i));
  keys[0] = Key::Q;  // MoveUp on Item slot 2's key
  EXPECT_FALSE(KeyBindings::FromKeys(keys, out));
  keys[0] = Key::Enter;
  EXPECT_FALSE(KeyBindings::FromKeys(keys, out));
  EXPECT_EQ(out, kept);
  // A free key in the same place makes the set valid, which shows that the refusals came from that
  // entry alone.
  keys[0] = Key::Num7;
  ASSERT_TRUE(KeyBindings::FromKeys(keys, out));
  EXPECT_EQ(out.Get(Action::MoveUp), Key::Num7);
}

// This holds only if no two keys share a name; otherwise one of them would read back as the other.
// A new key therefore needs a name of its own.
TEST(KeyBindings, EveryKeyNameReadsBackAsItsKey) {
  for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i) {
    const auto k = static_cast<Key>(i);
    // Starts as a value no key in the loop has, so a lookup that reports success without writing
    // the key would fail the check below.
    Key back = Key::Count;
    ASSERT_TRUE(KeyFromName(KeyName(k), back)) << KeyName(k);
    EXPECT_EQ(back, k) << KeyName(k);
  }
  Key k;
  EXPECT_FALSE(KeyFromName("", k));
  EXPECT_FALSE(KeyFromName("Hyper", k));
  ASSERT_TRUE(KeyFromNameIgnoringCase("left shift", k));
  EXPECT_EQ(k, Key::LeftShift);
}

TEST(KeyBindings, PadButtonsAreNamedForTheFamily) {
  // The action decides the button and the family only its name: the button for Confirm is A on one
  // pad and Cross on the other.
  EXPECT_EQ(PadButtonName(Action::Confirm, PadFamily::Xbox), "A");
  EXPECT_EQ(PadButtonName(Action::Confirm, PadFamily::PlayStation), "Cross");
  EXPECT_EQ(PadButtonName(Action::Back, PadFamily::PlayStation), "Circle");
  EXPECT_EQ(PadButtonName(Action::Item1, PadFamily::Xbox), "RB");
  EXPECT_EQ(PadButtonName(Action::Item2, PadFamily::PlayStation), "L1");
  EXPECT_EQ(PadButtonName(Action::Pause, PadFamily::None), "Start") << "Xbox names without a pad";
}

class BoundInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::State() = InputState{}; }
  void TearDown() override {
    // Puts the default keys back, so that the tests that follow do not run with the ones bound
    // here.
    Input::SetBindings(KeyBindings{});
    Input::State() = InputState{};
  }
};

TEST_F(BoundInputTest, TheGameReadsMovesConfirmAndBackThroughTheBindings) {
  KeyBindings b;
  ASSERT_EQ(b.Bind(Action::MoveUp, Key::I), KeyBindings::Result::Bound);
  ASSERT_EQ(b.Bind(Action::Confirm, Key::F), KeyBindings::Result::Bound);
  ASSERT_EQ(b.Bind(Action::Back, Key::X), KeyBindings::Result::Bound);
  // Read before the bindings change. Only the difference matters, since it tells whoever shows key
  // names that they are out of date.
  const uint32_t version = Input::LabelsVersion();
  Input::SetBindings(b);
  EXPECT_NE(Input::LabelsVersion(), version) << "labels learn of the change";
  InputState& s = Input::State();
  s.BeginFrame();
  s.SetKey(Key::W, true);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0) << "W no longer moves";
  s.SetKey(Key::I, true);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  s.SetKey(Key::Up, true);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1) << "the arrows always move, and add up to 1 at most";
  s.BeginFrame();
  s.SetKey(Key::Space, true);
  EXPECT_FALSE(Input::SubmitPressed()) << "Space was Confirm's old key";
  s.SetKey(Key::F, true);
  EXPECT_TRUE(Input::SubmitPressed());
  // Each confirm key gets its own frame; within one frame the press of F would still count and
  // hide whether Enter works.
  s.BeginFrame();
  s.SetKey(Key::Enter, true);
  EXPECT_TRUE(Input::SubmitPressed()) << "Enter always confirms";
  s.BeginFrame();
  s.SetKey(Key::X, true);
  EXPECT_TRUE(Input::BackPressed());
  // Back and Pause are separate actions, so the key bound to Back must not pause the game.
  EXPECT_FALSE(Input::PausePressed());
  s.BeginFrame();
  // One pause event answers both questions: pausing during play and going back in the menus.
  s.Pause();
  EXPECT_TRUE(Input::PausePressed()) << "a controller's Start";
  EXPECT_TRUE(Input::BackPressed()) << "and a back press in the menus";
}

// The names shown to the player come from the tables where they have a term, and stay as they
// are (not the bare term) where they have none.
TEST(KeyLabels, TranslatedWhereTheTablesSaySoElseTheNameItself) {
  Localization::Clear();
  // Terms carry a prefix for keys, actions or pad buttons. The text of Pad_Stickdpad holds a comma
  // and so needs quotes, while its term has neither the comma nor the hyphen.
  Localization::LoadText(
      "Term,English,German\nKey_Space,Space,Leertaste\nKey_LeftShift,Left Shift,Umschalt links\n"
      "Action_MoveUp,Move up,Nach oben\nPad_Cross,Cross,Kreuz\nPad_Stickdpad,\"Stick, d-pad\",\"Stick, D-Pad\"\n");
  Localization::SetLanguage("German");
  EXPECT_EQ(KeyLabel(Key::Space), "Leertaste");
  EXPECT_EQ(KeyLabel(Key::LeftShift), "Umschalt links");
  // Q has no row in this table, so its own name is shown and not the term Key_Q.
  EXPECT_EQ(KeyLabel(Key::Q), "Q");
  EXPECT_EQ(KeyLabel(Key::Backspace), "Backspace");
  EXPECT_EQ(ActionLabel(Action::MoveUp), "Nach oben");
  EXPECT_EQ(ActionLabel(Action::Item2), "Item slot 2");
  EXPECT_EQ(PadButtonLabel(Action::Confirm, PadFamily::PlayStation), "Kreuz");
  EXPECT_EQ(PadButtonLabel(Action::Confirm, PadFamily::Xbox), "A");
  EXPECT_EQ(PadButtonLabel(Action::MoveLeft, PadFamily::None), "Stick, D-Pad");
  // KeyName ignores the language, so a name written under one language can be read back under
  // another.
  EXPECT_EQ(KeyName(Key::Space), "Space") << "the stored name stays";
  Localization::SetLanguage("English");
  EXPECT_EQ(KeyLabel(Key::Space), "Space");
  // There is no fixture here, so the test itself leaves the store empty and the language on
  // English.
  Localization::Clear();
}

}  // namespace
}  // namespace tw
