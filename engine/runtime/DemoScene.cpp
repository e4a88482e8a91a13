/*
 * Builds a scene in code that shows the engine's drawing, animation, sound and UI parts side by
 * side and keeps them moving. RegisterDemoScene hands BuildDemo to the scene manager. BuildDemo
 * prepares the sprites and the beep first, because they are looked up by name later, then makes
 * the world objects and the canvas. On the way it stores pointers to the changing parts in one
 * DemoDriver, whose Update animates them from the clock and writes the slider and joystick
 * readings into their labels.
 */
#include "engine/runtime/DemoScene.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/audio/synth/Pcm.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedAtlas.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Register.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TileMap.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIBuild.h"

namespace tw {
namespace {

constexpr const char* kPrefix = "Demo/";

const Sprite* S(const char* name) { return Sprites::Find(std::string(kPrefix) + name); }

// World point to canvas units for the default camera (size 9 at the origin).
Vector2 CanvasAt(float x, float y) { return {(x + 16) * 60, (y + 9) * 60}; }

// Moves the demo's effects along so that every one of them is seen changing.
class DemoDriver : public Component {
 public:
  // Filled in by BuildDemo as it creates the parts, and not owned here. Update checks them for
  // null, so a part can be dropped from the page without touching this class.
  SpriteRenderer* glow = nullptr;
  SpriteRenderer* dissolve = nullptr;
  Image* fills[3] = {nullptr, nullptr, nullptr};
  Text* sliderLabel = nullptr;
  Slider* slider = nullptr;
  Joystick* joystick = nullptr;
  Text* joystickLabel = nullptr;

 protected:
  void Update() override {
    if (Input::BackPressed()) {
      SceneManager::LeaveScene();
      return;
    }
    const auto t = static_cast<float>(Time::time);
    // Clipping the sine at 0 gives flashes with rests between: up to 3 and back in about 0.8 s,
    // then 0 for as long.
    if (glow != nullptr) glow->material.SetFloat("_Glow", 3 * std::max(0.0f, std::sin(t * 4)));
    if (dissolve != nullptr) {
      // A sawtooth of 2.4 s: the amount climbs from -0.1 to 0.7 and jumps back. The 0.6 s lead
      // starts it a quarter of the way in, so at t = 0 it is already 0.1.
      const float phase = std::fmod((t + 0.6f) / 2.4f, 1.0f);
      dissolve->material.SetFloat("_FadeAmount", -0.1f + 0.8f * phase);
    }
    for (int i = 0; i < 3; ++i) {
      // Half plus half a sine stays within 0 to 1. The 0.7 per index keeps the three out of step:
      // at t = 0 they stand near 0.78, 0.98 and 0.95.
      if (fills[i] != nullptr) fills[i]->fillAmount = 0.5f + 0.5f * std::sin(t * 0.9f + static_cast<float>(i) * 0.7f + 0.6f);
    }
    if (slider != nullptr && sliderLabel != nullptr) {
      char buf[64];
      // Rounded, because a product a hair under 29 would be cut to 28 by a plain cast.
      std::snprintf(buf, sizeof buf, "Volume <b>%d%%</b>", static_cast<int>(std::lround(slider->value * 100)));
      sliderLabel->text = buf;
    }
    if (joystick != nullptr && joystickLabel != nullptr) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "Joystick  H %+.2f  V %+.2f", joystick->Horizontal(), joystick->Vertical());
      joystickLabel->text = buf;
    }
  }
};

// Returns the renderer so that callers can go on to set its material, flips or colour. One scale
// serves both axes, so the sprite keeps its proportions.
SpriteRenderer* Sprite2D(const char* name, const Sprite* sprite, Vector3 at, float scale, int order) {
  GameObject* o = World::Get().Create(name);
  o->transform().SetPosition(at);
  o->transform().SetLocalScale({scale, scale, 1});
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
  return r;
}

// Anchored to the parent's upper left, so a negative y in `at` moves the button down. `label` also
// names the object, and adding a click listener is left to the caller.
Button* MakeButton(Transform* parent, const std::string& label, Vector2 at, Vector2 size) {
  GameObject* o = ui::Make(label, parent, {0, 1}, at, size);
  ui::AddImage(o, S("Panel"), {0.55f, 0.75f, 1, 1});
  auto* b = o->AddComponent<Button>();
  GameObject* l = ui::Stretch("Label", &o->transform());
  ui::AddText(l, label, 34, TextAnchor::MiddleCenter, Color::White(), true)->shadow = 2;
  return b;
}

void BuildDemo() {
  // One known sprite stands for the whole atlas: when it is found, the atlas is there already and
  // building the scene again skips this work.
  if (S("Square") == nullptr) AddGeneratedAtlas(kPrefix);
  {
    Pcm beep;
    // A fifth of a second at 880 Hz. The envelope falls from 1 towards 0 and is squared, so
    // halfway through the peak is 0.4 x 0.25 = 0.1 of full scale, and the sound ends without a
    // click. The factor 0.4 keeps samples within about 13106, well inside 16 bits.
    const int n = kSynthSampleRate / 5;
    for (int i = 0; i < n; ++i) {
      const float env = 1 - static_cast<float>(i) / static_cast<float>(n);
      const float v = std::sin(static_cast<float>(i) * 2 * kPi * 880 / kSynthSampleRate) * env * env * 0.4f;
      beep.samples.push_back(static_cast<int16_t>(v * 32767));
    }
    AudioClip::Add("Demo/Beep", std::move(beep));
  }

  GameObject* camObj = World::Get().Create("Main Camera");
  camObj->transform().SetPosition({0, 0, -10});
  camObj->AddComponent<Camera>();

  GameObject* ground = World::Get().Create("Ground");
  auto* map = ground->AddComponent<TileMap>();
  // 42 x 24 cells of 0.8 cover 33.6 x 19.2 units, slightly more than the 32 x 18 view that
  // CanvasAt assumes, so the ground reaches past the screen's edges. With no `cells` set, the hash
  // scatters the four tiles.
  map->width = 42;
  map->height = 24;
  map->cellSize = 0.8f;
  map->tiles = {S("Tile/0"), S("Tile/1"), S("Tile/2"), S("Tile/3")};
  map->sortingOrder = -100;

  auto* driver = World::Get().Create("DemoDriver")->AddComponent<DemoDriver>();

  // Material effects on one creature each.
  const float y = 4.4f;
  // The creatures stand 3 units apart from x = -14, the same step the label loop below uses, so
  // move both together. This one keeps its material untouched for comparison.
  Sprite2D("Plain", S("Blob"), {-14, y, 0}, 3, 0);
  driver->glow = Sprite2D("Glow", S("Blob"), {-11, y, 0}, 3, 0);
  driver->dissolve = Sprite2D("Dissolve", S("Blob"), {-8, y, 0}, 3, 0);
  SpriteRenderer* outlined = Sprite2D("Outline", S("Blob"), {-5, y, 0}, 3, 0);
  outlined->material.EnableKeyword("OUTBASE_ON");
  outlined->material.SetFloat("_OutlineWidth", 0.005f);
  outlined->material.SetColor("_OutlineColor", {1, 0.2f, 0.2f, 1});
  // Flipped upside down about its pivot near the feet, so it is placed higher to line up.
  SpriteRenderer* flipped = Sprite2D("FlipTint", S("Blob"), {-2, y + 2.4f, 0}, 3, 0);
  flipped->flipX = true;
  flipped->flipY = true;
  flipped->color = {0.55f, 0.7f, 1, 1};

  // Frame animations at two speeds, one mirrored.
  for (int i = 0; i < 2; ++i) {
    SpriteRenderer* r = Sprite2D(i == 0 ? "Walker" : "WalkerFast", S("Walker/Walk/0"), {-13.5f + 3.5f * static_cast<float>(i), -0.6f, 0}, 3, 5);
    r->flipX = i == 1;
    auto* a = r->gameObject().AddComponent<Animator>();
    a->controller = "Demo/Walker";
    a->speed = i == 0 ? 1.0f : 2.5f;
    a->Play("Walk");
  }

  // Sorting order beats creation order: made 3, 1, 2, drawn 1, 2, 3.
  const char* shapes[3] = {"Square", "Circle", "Diamond"};
  // Indexed like `shapes`: the square is created first, but its order 3 draws it last, over the
  // circle (1) and the diamond (2).
  const int orders[3] = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    Sprite2D(shapes[i], S(shapes[i]), {-7 + 1.1f * static_cast<float>(i), -0.2f + 0.5f * static_cast<float>(i), 0}, 3.5f,
             orders[i]);
  }

  // A burst that repeats.
  GameObject* fx = World::Get().Create("Burst");
  fx->transform().SetPosition({-2.2f, 0.6f, 0});
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->loop = true;
  // Longer than the longest lifetime, 1.1 s, so one burst has died out before the next begins.
  ps->duration = 1.2f;
  ps->burst = 48;
  ps->speed = {2, 6};
  ps->lifetime = {0.5f, 1.1f};
  ps->startSize = 0.9f;
  ps->endSize = 0.1f;
  ps->startColor = {1, 0.85f, 0.3f, 1};
  ps->endColor = {1, 0.25f, 0.1f, 0};
  ps->gravity = 4;
  ps->drag = 0.8f;
  ps->sortingOrder = 10;
  ps->Stop(true);
  ps->Play();

  // ---- canvas ----
  GameObject* canvas = ui::MakeCanvas("Canvas", 0);
  Transform* root = &canvas->transform();

  GameObject* title = ui::Make("Title", root, {0, 1}, {500, -70}, {960, 120});
  ui::AddText(title, "<size=58><b>Engine demo</b></size>\nsprites, <color=#ffd35a>materials</color>, animation, particles and UI  <size=24><color=#a6a3b8>(Escape closes)</color></size>",
              30, TextAnchor::UpperLeft)->shadow = 3;

  const char* labels[5] = {"plain", "_Glow", "_FadeAmount", "OUTBASE_ON", "flip + tint"};
  for (int i = 0; i < 5; ++i) {
    // Places each label below its sprite: the first, at world (-14, 2.3), lands on canvas (120,
    // 678). Sprites 3 units apart are 180 canvas units apart, so labels 176 wide just clear each
    // other.
    const Vector2 c = CanvasAt(-14.0f + 3.0f * static_cast<float>(i), y - 2.1f);
    GameObject* l = ui::Make(labels[i], root, {0, 0}, c, {176, 40});
    ui::AddText(l, labels[i], 22, TextAnchor::MiddleCenter)->shadow = 2;
  }
  {
    GameObject* l = ui::Make("OrderLabel", root, {0, 0}, CanvasAt(-5.9f, -2.9f), {300, 40});
    ui::AddText(l, "sorting order 1, 2, 3", 22, TextAnchor::MiddleCenter)->shadow = 2;
    GameObject* w = ui::Make("WalkLabel", root, {0, 0}, CanvasAt(-11.8f, -2.9f), {380, 40});
    ui::AddText(w, "animation x1, x2.5 (mirrored)", 22, TextAnchor::MiddleCenter)->shadow = 2;
    GameObject* b = ui::Make("BurstLabel", root, {0, 0}, CanvasAt(-2.2f, -2.9f), {200, 40});
    ui::AddText(b, "particles", 22, TextAnchor::MiddleCenter)->shadow = 2;
  }

  GameObject* panel = ui::Make("Panel", root, {1, 0.5f}, {-470, -20}, {900, 980});
  ui::AddImage(panel, S("Panel"));
  Transform* p = &panel->transform();

  Button* alert = MakeButton(p, "Alert", {130, -80}, {200, 90});
  alert->onClick.AddListener([] { ShowAlert("Alert", "A native-style dialog drawn by the engine.\nPress OK to close it."); });
  Button* toast = MakeButton(p, "Toast", {345, -80}, {200, 90});
  toast->onClick.AddListener([] { ShowToast("A toast: it fades out by itself"); });
  Button* beep = MakeButton(p, "Beep", {560, -80}, {200, 90});
  auto* source = panel->AddComponent<AudioSource>();
  // The clip is looked up at the click, by the name it was given at the top of BuildDemo. The
  // lambda holds a bare pointer to the panel's AudioSource, so that component must last as long as
  // the button.
  beep->onClick.AddListener([source] { source->PlayOneShot(AudioClip::Find("Demo/Beep")); });
  Button* off = MakeButton(p, "Off", {775, -80}, {200, 90});
  off->interactable = false;

  GameObject* sliderObj = ui::Make("Slider", p, {0, 1}, {300, -190}, {500, 40});
  ui::AddImage(sliderObj, nullptr, {0.1f, 0.1f, 0.15f, 1});
  auto* slider = sliderObj->AddComponent<Slider>();
  GameObject* fill = ui::Stretch("Fill", &sliderObj->transform(), 4);
  // Fill and handle take no pointer hits, so presses land on the track image, which sits on the
  // Slider's own object.
  ui::AddImage(fill, nullptr, {0.35f, 0.8f, 0.45f, 1})->raycastTarget = false;
  GameObject* handle = ui::Make("Handle", &sliderObj->transform(), {0.5f, 0.5f}, {0, 0}, {30, 64});
  ui::AddImage(handle, nullptr, {0.95f, 0.95f, 1, 1})->raycastTarget = false;
  slider->fillRect = fill->GetComponent<RectTransform>();
  slider->handleRect = handle->GetComponent<RectTransform>();
  slider->SetValueWithoutNotify(0.5f);
  GameObject* sliderLabel = ui::Make("SliderLabel", p, {0, 1}, {700, -190}, {260, 50});
  driver->sliderLabel = ui::AddText(sliderLabel, "Volume", 32, TextAnchor::MiddleLeft);
  // With both pointers set, the driver's Update replaces the placeholder text; the starting value
  // 0.5 reads as 50%.
  driver->slider = slider;

  // Fills: horizontal, vertical, radial.
  GameObject* hb = ui::Make("FillHBack", p, {0, 1}, {230, -300}, {360, 50});
  ui::AddImage(hb, nullptr, {0.1f, 0.1f, 0.15f, 1});
  // Smaller than its backing by 8 units each way, which leaves a rim of 4 around the bar. It keeps
  // the default fillMethod, unlike the two below.
  GameObject* h = ui::Make("FillH", &hb->transform(), {0.5f, 0.5f}, {0, 0}, {352, 42});
  driver->fills[0] = ui::AddImage(h, nullptr, {1, 0.6f, 0.3f, 1});
  driver->fills[0]->type = Image::Type::Filled;
  GameObject* v = ui::Make("FillV", p, {0, 1}, {480, -340}, {60, 180});
  driver->fills[1] = ui::AddImage(v, nullptr, {0.4f, 0.7f, 1, 1});
  driver->fills[1]->type = Image::Type::Filled;
  driver->fills[1]->fillMethod = Image::FillMethod::Vertical;
  GameObject* r = ui::Make("FillR", p, {0, 1}, {640, -340}, {180, 180});
  driver->fills[2] = ui::AddImage(r, S("Circle"));
  driver->fills[2]->type = Image::Type::Filled;
  driver->fills[2]->fillMethod = Image::FillMethod::Radial360;
  driver->fills[2]->fillOrigin = 2;
  GameObject* fillLabel = ui::Make("FillLabel", p, {0, 1}, {230, -360}, {360, 40});
  ui::AddText(fillLabel, "fill amount", 28, TextAnchor::MiddleCenter);
  GameObject* sliced = ui::Make("Sliced", p, {0, 1}, {230, -420}, {360, 60});
  ui::AddImage(sliced, S("Panel"), {0.8f, 0.8f, 0.9f, 1});
  GameObject* slicedLabel = ui::Stretch("Label", &sliced->transform());
  ui::AddText(slicedLabel, "9-slice", 28, TextAnchor::MiddleCenter);

  // A scroll view with a grid of tiles, and one with a list of rows beside it.
  GameObject* view = ui::Make("Scroll", p, {0, 0}, {300, 250}, {520, 420});
  ui::AddImage(view, nullptr, {0.05f, 0.05f, 0.08f, 0.9f});
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = World::Get().Create("Content", &view->transform());
  auto* crt = content->AddComponent<RectTransform>();
  // Stretched along the view's top edge with the pivot there too, so the width follows the view
  // and added height grows downwards. The layout's fitContent supplies that height.
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  crt->sizeDelta = {0, 0};
  auto* grid = content->AddComponent<GridLayoutGroup>();
  // Three columns fill the 520 wide view exactly: 20 + 3 x 140 + 2 x 20 + 20. The 24 cells make 8
  // rows, 1300 units high against a view of 420, so there is plenty to scroll.
  grid->cellSize = {140, 140};
  grid->spacing = {20, 20};
  grid->padding = {20, 20, 20, 20};
  grid->fitContent = true;
  scroll->content = crt;
  const char* icons[6] = {"Square", "Circle", "Diamond", "Ring", "Blob", "Tile/1"};
  for (int i = 0; i < 24; ++i) {
    GameObject* cell = World::Get().Create("Cell", &content->transform());
    cell->AddComponent<RectTransform>();
    ui::AddImage(cell, S("Panel"), {0.7f, 0.7f, 0.85f, 1});
    auto* b = cell->AddComponent<Button>();
    // Copied into the lambda by value, as the loop variable is gone by the time of a click.
    const int n = i + 1;
    b->onClick.AddListener([n] { ShowToast("Tile " + std::to_string(n)); });
    GameObject* icon = ui::Make("Icon", &cell->transform(), {0.5f, 0.5f}, {0, 12}, {80, 80});
    ui::AddImage(icon, S(icons[i % 6]))->raycastTarget = false;
    GameObject* num = ui::Make("N", &cell->transform(), {0.5f, 0}, {0, 20}, {120, 36});
    ui::AddText(num, std::to_string(n), 28, TextAnchor::MiddleCenter, Color::White(), true);
  }

  GameObject* listView = ui::Make("List", p, {0, 0}, {725, 250}, {270, 420});
  ui::AddImage(listView, nullptr, {0.05f, 0.05f, 0.08f, 0.9f});
  auto* listScroll = listView->AddComponent<ScrollRect>();
  GameObject* rows = World::Get().Create("Content", &listView->transform());
  auto* rrt = rows->AddComponent<RectTransform>();
  rrt->anchorMin = {0, 1};
  rrt->anchorMax = {1, 1};
  rrt->pivot = {0.5f, 1};
  rrt->sizeDelta = {0, 0};
  auto* list = rows->AddComponent<VerticalLayoutGroup>();
  // 16 rows of 64 with gaps of 8 and padding of 12 come to 1024 + 120 + 24 = 1168 units, again
  // taller than the 420 high view.
  list->spacing = 8;
  list->padding = {12, 12, 12, 12};
  list->fitContent = true;
  listScroll->content = rrt;
  for (int i = 0; i < 16; ++i) {
    GameObject* row = World::Get().Create("Row", &rows->transform());
    row->AddComponent<RectTransform>()->sizeDelta = {0, 64};
    ui::AddImage(row, nullptr, i % 2 == 0 ? Color{0.22f, 0.24f, 0.36f, 1} : Color{0.18f, 0.2f, 0.3f, 1});
    auto* b = row->AddComponent<Button>();
    const std::string label = "Row " + std::to_string(i + 1);
    // Captured by copy, since the string ends with this pass of the loop.
    b->onClick.AddListener([label] { ShowToast(label); });
    GameObject* l = ui::Stretch("Label", &row->transform(), 8);
    ui::AddText(l, label, 28, TextAnchor::MiddleLeft);
  }

  // The joystick's area: the lower left of the screen.
  GameObject* area = ui::Make("JoystickArea", root, {0, 0}, {480, 150}, {900, 270});
  // This faint image covers the whole area and takes the touches for the Joystick on the same
  // object, which is why the ring and knob below let them through.
  ui::AddImage(area, nullptr, {1, 1, 1, 0.08f});
  auto* stick = area->AddComponent<Joystick>();
  GameObject* bg = ui::Make("Background", &area->transform(), {0.5f, 0.5f}, {-200, 0}, {220, 220});
  ui::AddImage(bg, S("Ring"), {1, 1, 1, 0.8f})->raycastTarget = false;
  GameObject* knob = ui::Make("Handle", &bg->transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
  ui::AddImage(knob, S("Circle"))->raycastTarget = false;
  stick->background = bg->GetComponent<RectTransform>();
  stick->handle = knob->GetComponent<RectTransform>();
  stick->hideOnRelease = false;
  GameObject* stickLabel = ui::Make("JoystickLabel", &area->transform(), {0, 0}, {660, 30}, {440, 40});
  driver->joystickLabel = ui::AddText(stickLabel, "Joystick", 24, TextAnchor::MiddleRight);
  driver->joystick = stick;
}

}  // namespace

// Component names are registered before the scenes. The builders are handed over here, not run;
// "DemoDialogs" calls BuildDemo first, so its toast and alert open over a finished page.
void RegisterDemoScene() {
  RegisterEngineComponents();
  SceneManager::Register("Demo", BuildDemo);
  SceneManager::Register("DemoDialogs", [] {
    BuildDemo();
    ShowToast("A toast: it fades out by itself", 30);
    ShowAlert("Alert", "A native-style dialog drawn by the engine.\nPress OK to close it.");
  });
}

}  // namespace tw
