// The art review page: every sprite and animation of the atlas gets a labelled cell, the
// animations move, and the page scrolls by keys and wheel without leaving its bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/Gallery.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAtlas = fs::path(TW_GENERATED_DIR) / "art" / "sprites.json";

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kAtlas)) GTEST_SKIP() << "no atlas at " << kAtlas << "; build tw_art first";
    tw::Engine::Reset();
    tw::Engine::SetPlatform(&platform_);
    tw::Resources::ClearRoots();
    tw::Resources::AddRoot(TW_ASSET_DIR);
    tw::Resources::AddRoot(TW_GENERATED_DIR);
    tw::Sprites::Clear();
    RegisterGalleryScene();
  }
  void TearDown() override {
    tw::Engine::Reset();
    tw::Engine::SetPlatform(nullptr);
    tw::Resources::ClearRoots();
    tw::Sprites::Clear();
  }
  Gallery* Open() {
    tw::SceneManager::LoadScene("Gallery");
    Frames(2);
    return tw::World::Get().FindObjectOfType<Gallery>();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) tw::Engine::Frame();
  }
  static tw::RectTransform* Content(Gallery* g) { return g->scroll->content.Get(); }
  void Key(uint64_t frame, tw::Key key, bool down) {
    tw::HeadlessPlatform::Event e;
    e.frame = frame;
    e.kind = down ? tw::HeadlessPlatform::Event::Kind::KeyDown : tw::HeadlessPlatform::Event::Kind::KeyUp;
    e.key = key;
    platform_.Push(e);
  }
  // A cell's label without its line breaks and the frame count line of animations.
  static std::string LabelName(const std::string& label) {
    std::string s = label.substr(0, label.find("<size"));
    std::erase(s, '\n');
    return s;
  }

  tw::HeadlessPlatform platform_;
};

TEST_F(GalleryTest, EverySpriteAndAnimationHasACellLabelledWithItsName) {
  Gallery* g = Open();
  ASSERT_NE(g, nullptr);
  // Animated cells say how many frames they have; a few animations share a sprite's name.
  std::multiset<std::pair<std::string, bool>> cells;
  for (const auto& o : tw::World::Get().objects()) {
    if (o->name() != "Label") continue;
    if (const auto* t = o->GetComponent<tw::Text>()) {
      cells.insert({LabelName(t->text), t->text.find(" frames") != std::string::npos});
    }
  }
  std::ifstream in(kAtlas);
  const auto doc = nlohmann::json::parse(in);
  std::multiset<std::pair<std::string, bool>> want;
  for (const auto& [name, value] : doc["sprites"].items()) want.insert({name, false});
  for (const auto& [name, value] : doc["animations"].items()) want.insert({name, true});
  EXPECT_EQ(cells, want);
  // Every name belongs to one of the page's groups; nothing is left over as "Other".
  EXPECT_NE(tw::World::Get().Find("Heading Characters"), nullptr);
  EXPECT_NE(tw::World::Get().Find("Heading Interface"), nullptr);
  EXPECT_EQ(tw::World::Get().Find("Heading Other"), nullptr);
  // Each animated cell, plus every character and enemy walking on the three floors.
  EXPECT_EQ(g->AnimatedCount(), doc["animations"].size() + 3 * (12 + 48));
}

TEST_F(GalleryTest, AnimatedCellsStepThroughTheirFrames) {
  Open();
  const tw::SpriteAnimation* walk = tw::Sprites::FindAnimation("Archaeologist/Move");
  ASSERT_NE(walk, nullptr);
  tw::Image* art = nullptr;
  for (const auto& o : tw::World::Get().objects()) {
    if (o->name() != "Archaeologist/Move") continue;  // the floor's walker has no "Art" child
    if (tw::Transform* a = o->transform().Find("Art")) art = a->gameObject().GetComponent<tw::Image>();
  }
  ASSERT_NE(art, nullptr);
  std::set<const tw::Sprite*> seen;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    seen.insert(art->sprite);
  }
  EXPECT_EQ(seen.size(), walk->frames.size());
  for (const tw::Sprite* f : seen) EXPECT_NE(std::find(walk->frames.begin(), walk->frames.end(), f), walk->frames.end());
}

TEST_F(GalleryTest, KeysAndWheelScrollThePageWithinItsEnds) {
  Gallery* g = Open();
  ASSERT_NE(g, nullptr);
  tw::RectTransform* content = Content(g);
  const float top = content->anchoredPosition.y;

  // At the top, Up does nothing.
  const uint64_t f = tw::Time::frameCount + 1;
  Key(f, tw::Key::Up, true);
  Key(f + 10, tw::Key::Up, false);
  Frames(12);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, top);

  // Holding Down for half a second moves the page at the key speed.
  Key(f + 12, tw::Key::Down, true);
  Key(f + 42, tw::Key::Down, false);
  Frames(32);
  EXPECT_NEAR(content->anchoredPosition.y - top, g->keySpeed * 0.5f, g->keySpeed / 30);

  // Space moves one page on, Left one page back.
  float before = content->anchoredPosition.y;
  Key(f + 44, tw::Key::Space, true);
  Key(f + 45, tw::Key::Space, false);
  Frames(3);
  const float page = content->anchoredPosition.y - before;
  EXPECT_GT(page, 800);
  Key(f + 47, tw::Key::Left, true);
  Key(f + 48, tw::Key::Left, false);
  Frames(3);
  EXPECT_NEAR(content->anchoredPosition.y, before, 0.01);

  // Paging far past the end stops at the last screen.
  for (int i = 0; i < 60; ++i) {
    Key(tw::Time::frameCount + 1, tw::Key::Space, true);
    Key(tw::Time::frameCount + 2, tw::Key::Space, false);
    Frames(2);
  }
  const float bottom = content->anchoredPosition.y;
  const tw::RectTransform* view = g->scroll->gameObject().GetComponent<tw::RectTransform>();
  EXPECT_NEAR(content->screenRect().y, view->screenRect().y, 1);  // the page's end sits at the view's
  Key(tw::Time::frameCount + 1, tw::Key::Space, true);
  Frames(2);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, bottom);

  // The wheel scrolls back up.
  tw::HeadlessPlatform::Event wheel;
  wheel.frame = tw::Time::frameCount + 1;
  wheel.kind = tw::HeadlessPlatform::Event::Kind::Scroll;
  wheel.point = {3, 0};
  platform_.Push(wheel);
  Frames(2);
  EXPECT_LT(content->anchoredPosition.y, bottom);
}

TEST_F(GalleryTest, WithoutAnAtlasThePageSaysSo) {
  tw::Resources::ClearRoots();
  tw::Resources::AddRoot(TW_ASSET_DIR);
  tw::Sprites::Clear();
  Gallery* g = Open();
  ASSERT_NE(g, nullptr);
  bool said = false;
  for (const auto& o : tw::World::Get().objects()) {
    if (const auto* t = o->GetComponent<tw::Text>()) said = said || t->text.find("No atlas found") != std::string::npos;
  }
  EXPECT_TRUE(said);
  EXPECT_EQ(g->AnimatedCount(), 0u);
}

}  // namespace
