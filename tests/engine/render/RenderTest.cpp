/*
 * Checks what the render components would draw by reading their state and the quads they collect,
 * without looking at pixels. The fixture builds objects in the world singleton from generated
 * sprites under "T/", and tests either query the components at once or advance time in frames of
 * 1/60 s. Sprite renderers, particles and tile maps are inspected directly, while sorting and
 * culling are checked through the world draw list built for the main camera. Expected values
 * depend on exact sprite sizes, frame rates and frame counts, so changing the generated atlas or
 * the step changes them too.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TileMap.h"
#include "engine/scene/World.h"
#include "tests/engine/render/EngineFixture.h"

namespace {

using namespace tw;

class RenderTest : public twtest::EngineTest {
 protected:
  Camera* MakeCamera(Vector2 at = {}) {
    GameObject* o = World::Get().Create("Camera");
    // The camera sits at z = -10 while sprites lie at z = 0. The follow test relies on this depth
    // staying unchanged.
    o->transform().SetPosition({at.x, at.y, -10});
    return o->AddComponent<Camera>();
  }
  SpriteRenderer* MakeSprite(const char* name, Vector2 at, int order = 0, const char* sprite = "T/Square") {
    GameObject* o = World::Get().Create(name);
    o->transform().SetPosition({at.x, at.y, 0});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = Sprites::Find(sprite);
    r->sortingOrder = order;
    return r;
  }
  // Builds the draw list for the main camera and returns object names in the order they would be
  // drawn. The quads are thrown away. With no camera the result is empty.
  std::vector<std::string> DrawnNames() {
    std::vector<const Renderer*> rs;
    std::vector<DrawQuad> qs;
    BuildWorldDrawList(Camera::main(), rs, qs);
    std::vector<std::string> names;
    for (const Renderer* r : rs) names.push_back(r->gameObject().name());
    return names;
  }
};

TEST_F(RenderTest, DrawsBySortingOrderThenCreationOrder) {
  MakeCamera();
  MakeSprite("a", {0, 0}, 2);
  MakeSprite("b", {1, 0}, -1);
  MakeSprite("c", {2, 0}, 2);
  MakeSprite("d", {3, 0}, 0);
  SpriteRenderer* e = MakeSprite("e", {4, 0}, 0);
  // Re-enabling a renderer must not move it to the end of its order.
  e->SetEnabled(false);
  e->SetEnabled(true);
  MakeSprite("f", {5, 0}, 0);
  // Order -1 comes first (b), then order 0 in creation order (d, e, f), then order 2 (a, c).
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"b", "d", "e", "f", "a", "c"}));
}

TEST_F(RenderTest, CullsWhatTheCameraCannotSeeAndReportsVisibility) {
  Camera* cam = MakeCamera({100, 50});
  // Default view: 9 units up and down, 16 to each side. The square is 0.8 units wide.
  struct Case {
    Vector2 at;
    bool visible;
  } cases[] = {
      {{100, 50}, true},    {{115.5f, 50}, true},  {{116.5f, 50}, false}, {{100, 58.5f}, true},
      {{100, 59.5f}, false}, {{84.5f, 41.5f}, true}, {{0, 0}, false},
  };
  std::vector<SpriteRenderer*> rs;
  for (const Case& c : cases) rs.push_back(MakeSprite("s", c.at));
  for (size_t i = 0; i < rs.size(); ++i) {
    // The view around (100, 50) spans x 84 to 116 and y 41 to 59. A square at x = 115.5 covers
    // 115.1 to 115.9 and is seen; at 116.5 it starts at 116.1 and is not. The other edges are
    // tested in the same way, half a unit inside or outside.
    EXPECT_EQ(rs[i]->isVisible(), cases[i].visible) << "case " << i;
  }
  EXPECT_EQ(DrawnNames().size(), 4u);

  // Moving the camera changes the answer; so do disabling and deactivating.
  cam->transform().SetPosition({0, 0, -10});
  // The last case lies at the origin, which was out of view until the camera moved there.
  EXPECT_TRUE(rs.back()->isVisible());
  rs.back()->SetEnabled(false);
  EXPECT_FALSE(rs.back()->isVisible());
  rs.back()->SetEnabled(true);
  rs.back()->gameObject().SetActive(false);
  EXPECT_FALSE(rs.back()->isVisible());
  rs.back()->gameObject().SetActive(true);
  // An enabled, active renderer inside the view still counts as invisible when it has no sprite to
  // draw.
  rs.back()->sprite = nullptr;
  EXPECT_FALSE(rs.back()->isVisible());
}

TEST_F(RenderTest, NoCameraSeesNothing) {
  SpriteRenderer* r = MakeSprite("s", {0, 0});
  EXPECT_FALSE(r->isVisible());
  EXPECT_TRUE(DrawnNames().empty());
}

TEST_F(RenderTest, CameraFollowsItsTargetAfterUpdates) {
  Camera* cam = MakeCamera();
  GameObject* target = World::Get().Create("Target");
  cam->target = target;
  target->transform().SetPosition({5, -3, 0});
  // One frame is enough for the camera to reach its target. Only x and y are taken over; z stays
  // at -10, so following does not pull the camera into the plane of the sprites.
  Frame();
  EXPECT_FLOAT_EQ(cam->transform().position().x, 5);
  EXPECT_FLOAT_EQ(cam->transform().position().y, -3);
  EXPECT_FLOAT_EQ(cam->transform().position().z, -10);
  const Rect v = cam->ViewRect();
  EXPECT_FLOAT_EQ(v.w, 32);
  EXPECT_FLOAT_EQ(v.h, 18);
}

TEST_F(RenderTest, FlipMirrorsAboutThePivotAndSwapsTextureCoordinates) {
  MakeCamera();
  // Blob: 20 x 20 pixels at 20 per unit, pivot (0.5, 0.1).
  SpriteRenderer* r = MakeSprite("blob", {0, 0}, 0, "T/Blob");
  std::vector<DrawQuad> q;
  r->CollectQuads(q);
  ASSERT_EQ(q.size(), 1u);
  // The blob is 20 / 20 = 1 unit high with its pivot at a tenth of that, so it reaches from -0.1
  // to 0.9. Mirrored about the pivot, it must reach from -0.9 to 0.1 instead of keeping its old
  // box.
  EXPECT_NEAR(q[0].corner[0].y, -0.1f, 1e-5);
  EXPECT_NEAR(q[0].corner[2].y, 0.9f, 1e-5);
  EXPECT_LT(q[0].u0, q[0].u1);
  r->flipY = true;
  r->flipX = true;
  // Emptied first so that q[0] is the quad collected after the flip.
  q.clear();
  r->CollectQuads(q);
  EXPECT_NEAR(q[0].corner[0].y, -0.9f, 1e-5);
  EXPECT_NEAR(q[0].corner[2].y, 0.1f, 1e-5);
  // The corners keep their places, bottom still below top; the mirroring shows in the texture
  // coordinates, which now run backwards on both axes.
  EXPECT_GT(q[0].u0, q[0].u1);
  EXPECT_GT(q[0].v0, q[0].v1);
}

TEST_F(RenderTest, MaterialParametersReadBackAndMarkTheQuad) {
  SpriteRenderer* r = MakeSprite("s", {0, 0});
  std::vector<DrawQuad> q;
  r->CollectQuads(q);
  EXPECT_EQ(q[0].material, nullptr);  // -0.1 fade, no glow, no outline: drawn plain
  EXPECT_FLOAT_EQ(r->material.GetFloat("_FadeAmount"), -0.1f);
  r->material.SetFloat("_Glow", 3);
  r->material.EnableKeyword("OUTBASE_ON");
  r->material.SetFloat("_OutlineWidth", 0.005f);
  // A name with no effect of its own is still stored and can be read back.
  r->material.SetFloat("_Other", 2);
  EXPECT_TRUE(r->material.IsKeywordEnabled("OUTBASE_ON"));
  EXPECT_FLOAT_EQ(r->material.GetFloat("_Other"), 2);
  EXPECT_FLOAT_EQ(r->material.OutlinePixels(), 2);
  q.clear();
  r->CollectQuads(q);
  // The quad points at the renderer's own material, so it must not be used after that renderer is
  // gone.
  EXPECT_EQ(q[0].material, &r->material);
  r->material.SetFloat("_Glow", 0);
  r->material.DisableKeyword("OUTBASE_ON");
  r->material.SetFloat("_FadeAmount", 0.3f);
  // Glow and outline are off again, so the fade amount of 0.3 alone has to count as an effect.
  EXPECT_TRUE(r->material.HasEffect());
}

TEST_F(RenderTest, TemplateNamesSpritesAndReportsMissingOnes) {
  Templates::AddText("Thing", R"({"name": "Thing", "components": [
    {"type": "SpriteRenderer", "sprite": "T/Circle", "sortingOrder": 4, "flipX": true,
     "color": "#ff000080", "material": {"_Glow": 1.5, "OUTBASE_ON": true}}]})");
  Templates::AddText("Broken", R"({"name": "Broken", "components": [
    {"type": "SpriteRenderer", "sprite": "T/Nope"}]})");
  GameObject* o = Templates::Instantiate("Thing");
  ASSERT_NE(o, nullptr);
  auto* r = o->GetComponent<SpriteRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->sprite, Sprites::Find("T/Circle"));
  EXPECT_EQ(r->sortingOrder, 4);
  EXPECT_TRUE(r->flipX);
  // The last two hex digits of the color are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(r->color.a, 128.0f / 255, 1e-3);
  EXPECT_FLOAT_EQ(r->material.glow, 1.5f);
  EXPECT_TRUE(r->material.outline);
  LogCapture log;
  // The error is expected, so it is kept off stderr while the capture still records it. Output is
  // switched back on straight after, since the setting is not tied to this test's scope.
  SetErrorLogToStderr(false);
  GameObject* b = Templates::Instantiate("Broken");
  SetErrorLogToStderr(true);
  ASSERT_NE(b, nullptr);
  // A missing sprite is logged but does not stop the template: the object and its renderer exist,
  // with a null sprite.
  EXPECT_EQ(b->GetComponent<SpriteRenderer>()->sprite, nullptr);
  EXPECT_TRUE(log.HasError("T/Nope"));
}

TEST_F(RenderTest, AtlasFileIsReadWithPivotsBordersAndAnimations) {
  const std::string json = R"({"pixelsPerUnit": 10, "textures": ["p.png"],
    "sprites": {"A": {"texture": 0, "x": 1, "y": 2, "w": 8, "h": 4, "pivotX": 0.25, "pivotY": 0},
                "B": {"texture": 0, "x": 9, "y": 2, "w": 6, "h": 6, "border": [1, 2, 3, 0]}},
    "animations": {"Obj/Run": {"frames": ["A", "B", "A"], "fps": 6, "loop": false}}})";
  ASSERT_TRUE(Sprites::LoadAtlasText(json, "/atlas", "test"));
  const Sprite* a = Sprites::Find("A");
  ASSERT_NE(a, nullptr);
  // The texture path is the directory passed to LoadAtlasText joined with the name given in the
  // JSON.
  EXPECT_EQ(Sprites::Textures()[static_cast<size_t>(a->texture)].path, "/atlas/p.png");
  // 8 pixels at 10 pixels per unit make 0.8 units.
  EXPECT_FLOAT_EQ(a->Size().x, 0.8f);
  EXPECT_FLOAT_EQ(a->pivotX, 0.25f);
  EXPECT_TRUE(Sprites::Find("B")->HasBorder());
  EXPECT_EQ(Sprites::Find("B")->border[2], 3);
  const SpriteAnimation* run = Sprites::FindAnimation("Obj/Run");
  ASSERT_NE(run, nullptr);
  // Three frames at 6 per second last 0.5 s. At 0.2 s the clip is at 0.2 * 6 = 1.2, so frame 1
  // shows, which is B.
  EXPECT_FLOAT_EQ(run->Length(), 0.5f);
  EXPECT_EQ(run->FrameAt(0.2), Sprites::Find("B"));
  EXPECT_EQ(run->FrameAt(5.0), Sprites::Find("A"));  // holds its last frame
}

TEST_F(RenderTest, AnimatorPlaysByStateNameAtItsSpeed) {
  // The object's name matters here: the animator finds its clip under object name, slash, state,
  // so "Walk" on this object means "T/Walker/Walk".
  GameObject* o = World::Get().Create("T/Walker");
  auto* r = o->AddComponent<SpriteRenderer>();
  auto* a = o->AddComponent<Animator>();
  a->Play("Walk");
  EXPECT_EQ(a->CurrentState(), "Walk");
  EXPECT_FLOAT_EQ(a->GetCurrentClipLength(), 0.5f);  // 4 frames at 8 fps
  // Play puts the first frame on the renderer at once, without waiting for an update.
  EXPECT_EQ(r->sprite, Sprites::Find("T/Walker/Walk/0"));
  // Frames at 1/60 s: frame 1 of the clip shows from 0.125 s.
  Frames(8);
  EXPECT_EQ(r->sprite, Sprites::Find("T/Walker/Walk/1"));
  // Playing the same state again keeps it running; restart goes back to the start.
  a->Play("Walk");
  EXPECT_EQ(r->sprite, Sprites::Find("T/Walker/Walk/1"));
  a->Play("Walk", true);
  EXPECT_EQ(r->sprite, Sprites::Find("T/Walker/Walk/0"));
  a->speed = 2;
  Frames(8);  // 0.133 s at double speed = 0.267 s of clip: frame 2
  EXPECT_EQ(r->sprite, Sprites::Find("T/Walker/Walk/2"));
  Frames(16);  // loops
  // 16 more frames at double speed add 0.533 s to the 0.267 s already played, giving 0.8 s.
  // Wrapped at 0.5 s that leaves 0.3 s, and 0.3 * 8 = 2.4 is frame 2 again.
  EXPECT_EQ(r->sprite, Sprites::Find("T/Walker/Walk/2"));
}

TEST_F(RenderTest, AnimatorWithAnUnknownStateLogsOnceAndKeepsItsClip) {
  GameObject* o = World::Get().Create("T/Walker");
  o->AddComponent<SpriteRenderer>();
  auto* a = o->AddComponent<Animator>();
  a->Play("Walk");
  LogCapture log;
  SetErrorLogToStderr(false);
  a->Play("Fly");
  a->Play("Fly");
  SetErrorLogToStderr(true);
  EXPECT_TRUE(log.HasError("T/Walker/Fly"));
  // First and last occurrence are at the same place, so the name was logged once although Play was
  // called twice.
  EXPECT_EQ(log.Errors().find("Fly"), log.Errors().rfind("Fly"));
  EXPECT_EQ(a->CurrentClip(), Sprites::FindAnimation("T/Walker/Walk"));
}

TEST_F(RenderTest, ParticleBurstLivesItsLifetimeAndEmitAddsMore) {
  GameObject* o = World::Get().Create("fx");
  // Kept inactive while it is being set up; otherwise the system would already play with its
  // default settings when the component is added.
  o->SetActive(false);
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->burst = 30;
  ps->lifetime = {0.2f, 0.4f};
  ps->duration = 0.5f;
  o->SetActive(true);  // plays on enable
  EXPECT_EQ(ps->particleCount(), 30);
  EXPECT_TRUE(ps->isPlaying());
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 35);
  Frames(15);  // 0.25 s: some have died
  // Lifetimes are spread from 0.2 to 0.4 s, so at 0.25 s the count has dropped without a fixed
  // number being known.
  EXPECT_LT(ps->particleCount(), 35);
  EXPECT_TRUE(ps->isEmitting());
  Frames(16);  // 0.52 s: the cycle is over, every particle gone
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  Rect b;
  EXPECT_FALSE(ps->GetBounds(b));
  ps->maxParticles = 10;
  // Emit works even though the cycle has ended, but it stops at maxParticles: 10 of the 50
  // requested are made.
  ps->Emit(50);
  EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(RenderTest, ParticlesAtZeroTimeScaleStandStill) {
  GameObject* o = World::Get().Create("fx");
  auto* ps = o->AddComponent<ParticleSystem>();
  Time::timeScale = 0;
  Frames(120);
  // The scale is static, so it is put back by hand before the check.
  Time::timeScale = 1;
  // With default settings the system bursts 20 particles when enabled. After 120 frames without
  // scaled time none has aged away and none has been added.
  EXPECT_EQ(ps->particleCount(), 20);
}

TEST_F(RenderTest, TileMapReportsItsBoundsAndDrawsACellEach) {
  GameObject* o = World::Get().Create("map");
  o->transform().SetPosition({10, 0, 0});
  o->transform().SetLocalScale({2, 2, 1});
  auto* m = o->AddComponent<TileMap>();
  m->width = 5;
  m->height = 3;
  m->cellSize = 0.8f;
  m->tiles = {Sprites::Find("T/Tile/0"), Sprites::Find("T/Tile/1")};
  // size() is in local units and ignores the object's scale: 5 * 0.8 = 4 by 3 * 0.8 = 2.4.
  // WorldBounds doubles both to 8 by 4.8 and centers them on the object, so the left edge is 10 -
  // 8 / 2 = 6.
  EXPECT_FLOAT_EQ(m->size().x, 4);
  EXPECT_FLOAT_EQ(m->size().y, 2.4f);
  const Rect b = m->WorldBounds();
  EXPECT_FLOAT_EQ(b.w, 8);
  EXPECT_NEAR(b.h, 4.8f, 1e-5);
  EXPECT_FLOAT_EQ(b.x, 6);
  std::vector<DrawQuad> q;
  m->CollectQuads(q);
  EXPECT_EQ(q.size(), 15u);
  m->SetTile(0, 0, nullptr);
  m->SetTile(4, 2, Sprites::Find("T/Square"));
  EXPECT_EQ(m->GetTile(4, 2), Sprites::Find("T/Square"));
  q.clear();
  m->CollectQuads(q);
  // The emptied cell gives no quad, while the replaced one still gives one: 15 - 1 = 14.
  EXPECT_EQ(q.size(), 14u);
  // The top-left cell sits at the top-left of the bounds; cells on the map's edge reach a hair
  // past it, so two maps laid edge to edge leave no gap.
  EXPECT_NEAR(q[0].corner[3].x, 6 + 1.6f, 1e-4);
  // Cell (0, 0) is now empty, so q[0] is cell (1, 0), one scaled cell of 0.8 * 2 = 1.6 to the
  // right of the left edge. Its top is the top of the map at 4.8 / 2 = 2.4, which shows that row 0
  // is the upper row.
  EXPECT_GE(q[0].corner[3].y, 2.4f);
  EXPECT_NEAR(q[0].corner[3].y, 2.4f, 0.05f);
}

TEST_F(RenderTest, TileMapScatteredByPlaceDiffersBetweenCopiesAndKeepsEachSpot) {
  std::vector<const Sprite*> tiles;
  for (int i = 0; i < 2; ++i) tiles.push_back(Sprites::Find("T/Tile/" + std::to_string(i)));
  auto make = [&](float x, bool byPlace) {
    auto* m = World::Get().Create("map")->AddComponent<TileMap>();
    m->transform().SetPosition({x, 0, 0});
    m->width = m->height = 10;
    m->cellSize = 1;
    m->tiles = tiles;
    m->scatterByPlace = byPlace;
    return m;
  };
  // Compares column x + shift of a with column x of b, over just the columns both maps have. With
  // a shift of 4 that is 6 columns of 10 cells.
  auto same = [](const TileMap* a, const TileMap* b, int shift) {
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x + shift < 10; ++x)
        if (a->GetTile(x + shift, y) != b->GetTile(x, y)) return false;
    return true;
  };
  const TileMap* plainA = make(0, false);
  const TileMap* plainB = make(10, false);
  EXPECT_TRUE(same(plainA, plainB, 0)) << "without it every copy repeats the same pattern";
  const TileMap* a = make(0, true);
  const TileMap* b = make(10, true);
  const TileMap* overlap = make(4, true);
  EXPECT_FALSE(same(a, b, 0)) << "copies side by side differ";
  // The overlapping map lies 4 units to the right with cells 1 unit wide, so its column 0 covers
  // the same ground as column 4 of the first map.
  EXPECT_TRUE(same(a, overlap, 4)) << "a spot of ground keeps its tile wherever the map lies";
  std::vector<DrawQuad> q;
  a->CollectQuads(q);
  // A mirrored tile has its texture coordinates running backwards on at least one axis.
  const bool mirrored = std::any_of(q.begin(), q.end(), [](const DrawQuad& d) { return d.u0 > d.u1 || d.v0 > d.v1; });
  EXPECT_TRUE(mirrored) << "some tiles are drawn mirrored";
}

}  // namespace
