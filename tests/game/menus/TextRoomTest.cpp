// Room for texts the game did not write: boxes sized by the estimate hold the text as the font
// really lays it out, at every screen size and UI scale the layout check uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIBuild.h"
#include "game/menus/TextRoom.h"
#include "tests/engine/render/EngineFixture.h"

namespace {

namespace room = menu::text_room;

struct RoomCase {
  const char* name;
  std::string text;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class TextRoomTest : public twtest::EngineTest, public ::testing::WithParamInterface<RoomCase> {
 protected:
  void TearDown() override {
    tw::Screen::SetPixels(tw::Screen::kReferenceWidth, tw::Screen::kReferenceHeight);
    tw::Screen::SetUIScale(1);
    EngineTest::TearDown();
  }
};

TEST_P(TextRoomTest, ABoxSizedByTheEstimateHoldsTheText) {
  tw::GameObject* canvas = tw::World::Get().Create("Canvas");
  canvas->AddComponent<tw::Canvas>();
  // The widths of the Mods screen's lines and of its cards' texts, in its sizes and weights.
  struct Look {
    float width, size;
    bool bold;
  };
  const Look looks[] = {{1712, 26, false}, {1382, 28, false}, {1382, 38, true}, {600, 40, true}};
  int n = 0;
  for (const Look& l : looks) {
    const std::string shown = room::Fit(GetParam().text, l.size, l.bold, l.width, 600);
    const float height = room::HeightFor(shown, l.size, l.bold, l.width);
    // Each in a box of its own, one below the other from the top of the screen.
    tw::GameObject* o = tw::ui::Make("Box" + std::to_string(n++), &canvas->transform(), {0.5f, 1}, {0, -20 - height / 2},
                                     {l.width, height});
    tw::Text* t = tw::ui::AddText(o, shown, l.size, tw::TextAnchor::UpperLeft, tw::Color::White(), l.bold);
    t->wrap = true;
    t->richText = false;
    struct Size {
      int w, h;
      float scale;
    };
    for (const Size s : {Size{1280, 720, 1}, Size{1024, 768, 1}, Size{1920, 1080, 1}, Size{3840, 2160, 1}, Size{2560, 1080, 1},
                         Size{1280, 720, 0.75f}, Size{1280, 720, 1.5f}}) {
      tw::Screen::SetUIScale(s.scale);
      for (const tw::LayoutProblem& p : tw::CheckFrameLayout(s.w, s.h)) {
        if (p.what.find("outside the screen") != std::string::npos) continue;  // the tallest boxes may reach past it
        ADD_FAILURE() << s.w << "x" << s.h << " at " << s.scale << ", " << l.size << (l.bold ? " bold" : "") << " in "
                      << l.width << ": " << p.where << " " << p.what;
      }
    }
    tw::Screen::SetUIScale(1);
    o->SetActive(false);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextRoomTest,
    ::testing::Values(
        RoomCase{"English", "Refused: templates/enemies/BigBossOfTheSwamp.json, children[3].components[2].type: names a "
                            "component that does not exist: \"Laser\". The rest of the file was taken as written."},
        RoomCase{"German", "Abgelehnt: Überlänge, größer als erlaubt; Äußerst übermäßig lange Wörter wie "
                           "Donaudampfschifffahrtsgesellschaftskapitän füllen die Zeile schnell."},
        RoomCase{"WideLetters", Repeat("W", 200) + " " + Repeat("m", 300) + " " + Repeat("MW@%& ", 60)},
        // Words that just miss the end of a line, so each line holds one less than it could.
        RoomCase{"NearlyFullLines", Repeat(Repeat("W", 23) + " ", 30)},
        RoomCase{"Digits", Repeat("0123456789 +=<>~#^ ", 20)},
        RoomCase{"GreekCyrillic", Repeat("Названия и тексты · Ελληνικά κείμενα · ", 8)},
        RoomCase{"LatinBeyond", Repeat("ǄǅǆŴŵŒœÆæ ", 20)},
        RoomCase{"Breaks", "First line\nsecond line\n\n" + Repeat("x ", 300) + "\nlast"},
        RoomCase{"NoSpaces", Repeat("templates/deeply/nested/", 12) + "Thing.json"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextRoomFit, AWordNoLineHoldsKeepsItsStartAndEnd) {
  const std::string path = "templates/" + Repeat("a", 300) + "/Thing.json";
  const std::string shown = room::Fit(path, 26, false, 800, 1000);
  EXPECT_LE(room::WidthOf(shown, 26, false), 800);
  EXPECT_EQ(shown.rfind("templates/", 0), 0u) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 10), "Thing.json");
  EXPECT_NE(shown.find("\u2026"), std::string::npos);
  // Words that fit are left alone; control characters become spaces.
  EXPECT_EQ(room::Fit("two\twords\n", 26, false, 800, 100), "two words ");
  // Too many letters: cut, ending in the ellipsis.
  EXPECT_EQ(room::Fit("abcdefghij", 26, false, 800, 5), "abcd\u2026");
}

TEST(TextRoomFit, LinesAreCountedAtBreaksAndWraps) {
  EXPECT_EQ(room::LinesFor("", 26, false, 500), 1);
  EXPECT_EQ(room::LinesFor("a\nb\n", 26, false, 500), 3);
  const float word = room::WidthOf("WWWW", 26, false);
  EXPECT_EQ(room::LinesFor("WWWW WWWW WWWW", 26, false, word * 2.2f), 2);
  EXPECT_GT(room::HeightFor("a\nb", 26, false, 500), 2 * room::LineHeight(26));
}

}  // namespace
