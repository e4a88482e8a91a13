/*
 * Puts a control bar over a run that is being replayed and leaves when the replay ends. Open
 * builds the bar, registers the viewer and hooks HeldFrame into the engine; Update then reads the
 * keys, refreshes the clock and watches the RunTape for the end. While paused the engine's speed
 * is 0 and HeldFrame takes over the input. The speed and the hook belong to the engine and outlive
 * the viewer, so Leave, or else OnDestroy, must reset them.
 */
#include "game/replays/ReplayViewer.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuild.h"
#include "game/profile/RunTape.h"
#include "game/replays/Replays.h"

namespace {
tw::Ref<ReplayViewer>& OpenViewer() {
  static tw::Ref<ReplayViewer> viewer;
  return viewer;
}

// Above the run's HUD and panels, below the engine's dialogs.
constexpr int kSortingOrder = 900;
constexpr float kBarHeight = 84;
// Along the bottom-left, clear of the item slots in the bottom-right corner.
constexpr float kBarWidth = 1400;
constexpr float kTrackLeft = 330;
// 844 wide: the track starts 20 after the speed button's end at 310 and stops 20 before the leave
// button's start at 1194.
constexpr float kTrackWidth = kBarWidth - kTrackLeft - 16 - 190 - 20;

tw::Text* AddButton(tw::GameObject* bar, const char* name, float x, float width, const std::string& term, void (*press)()) {
  // `x` is the button's left edge, while the position given is its middle: x 16 with width 170
  // gives 101.
  tw::GameObject* o = tw::ui::Make(name, &bar->transform(), {0, 0.5f}, {x + width / 2, 0}, {width, 60});
  const tw::Sprite* face = tw::Sprites::Find("UI/Button");
  tw::Image* image = tw::ui::AddImage(o, face != nullptr ? face : tw::Sprites::White(), tw::Color::White());
  auto* button = o->AddComponent<tw::Button>();
  button->targetGraphic = image;
  button->onClick.AddListener([press] { press(); });
  tw::GameObject* label = tw::ui::Stretch("Label", &o->transform());
  tw::Text* text = tw::ui::AddText(label, tw::Localization::Get(term), 30, tw::TextAnchor::MiddleCenter, tw::ui::kButtonInk, true);
  text->SetTerm(term);
  return text;
}
}  // namespace

ReplayViewer* ReplayViewer::Current() { return OpenViewer().Get(); }

void ReplayViewer::Open(uint32_t steps, const std::string& back, bool loadScene) {
  if (ReplayViewer* old = Current()) tw::Destroy(&old->gameObject());
  tw::GameObject* root = tw::ui::MakeCanvas("ReplayViewer", kSortingOrder);
  root->SetTag(std::string(RunTape::kOwnControlsTag));
  // Keeps the bar alive through the scene load at the end of this method.
  tw::World::Get().DontDestroyOnLoad(root);
  ReplayViewer* v = root->AddComponent<ReplayViewer>();
  // Both are set before Build, which ends in Show and there divides by steps_.
  v->steps_ = steps;
  v->back_ = back;
  v->Build();
  OpenViewer() = tw::Ref<ReplayViewer>(v);
  tw::Engine::SetSpeed(1);
  tw::Engine::SetHeldFrame(&ReplayViewer::HeldFrame);
  if (loadScene) tw::SceneManager::LoadScene("GameScene");
}

void ReplayViewer::Build() {
  tw::GameObject* bar =
      tw::ui::Make("Bar", &gameObject().transform(), {0, 0}, {20 + kBarWidth / 2, kBarHeight / 2 + 8}, {kBarWidth, kBarHeight});
  tw::ui::AddImage(bar, tw::Sprites::White(), {0.05f, 0.05f, 0.08f, 0.78f});
  // AddButton takes a plain function pointer, so these lambdas can capture nothing and look the
  // viewer up when pressed.
  pauseLabel_ = AddButton(bar, "Pause", 16, 170, "Replay_Pause", [] {
    if (ReplayViewer* v = Current()) v->TogglePause();
  });
  tw::Text* speed = AddButton(bar, "Speed", 200, 110, "", [] {
    if (ReplayViewer* v = Current()) v->NextSpeed();
  });
  speed->SetText("1x");
  speedLabel_ = speed;
  AddButton(bar, "Leave", kBarWidth - 16 - 190, 190, "Replay_Leave", [] {
    if (ReplayViewer* v = Current()) v->Leave();
  });
  // The progress: a dark track with the played part filled.
  tw::GameObject* track =
      tw::ui::Make("Track", &bar->transform(), {0, 0.5f}, {kTrackLeft + kTrackWidth / 2, -14}, {kTrackWidth, 18});
  tw::ui::AddImage(track, tw::Sprites::White(), {0.25f, 0.25f, 0.3f, 1});
  tw::GameObject* fill = tw::ui::Stretch("Fill", &track->transform());
  // The fill's width is its right anchor: 0 is empty, and Show moves it towards 1.
  if (auto* rt = fill->GetComponent<tw::RectTransform>()) rt->anchorMax = {0, 1};
  fill_ = tw::ui::AddImage(fill, tw::Sprites::White(), {0.95f, 0.75f, 0.25f, 1});
  tw::GameObject* label =
      tw::ui::Make("Clock", &bar->transform(), {0, 0.5f}, {kTrackLeft + kTrackWidth / 2, 18}, {kTrackWidth, 36});
  label_ = tw::ui::AddText(label, "", 26, tw::TextAnchor::MiddleCenter, tw::Color::White());
  Show();
}

void ReplayViewer::TogglePause() {
  paused_ = !paused_;
  // speed_ is left alone while paused, so a pause at 4x resumes at 4x.
  tw::Engine::SetSpeed(paused_ ? 0.0f : static_cast<float>(speed_));
  if (tw::Text* t = pauseLabel_.Get()) t->SetTerm(paused_ ? "Replay_Resume" : "Replay_Pause");
  Show();
}

void ReplayViewer::SetSpeed(int speed) {
  // Anything but 2 or 4 becomes 1, so NextSpeed can only go round 1, 2, 4.
  speed_ = speed == 2 || speed == 4 ? speed : 1;
  // While paused the choice is just remembered; passing it on would start the engine again.
  if (!paused_) tw::Engine::SetSpeed(static_cast<float>(speed_));
  if (tw::Text* t = speedLabel_.Get()) t->SetText(std::to_string(speed_) + "x");
}

void ReplayViewer::NextSpeed() { SetSpeed(speed_ == 1 ? 2 : speed_ == 2 ? 4 : 1); }

void ReplayViewer::ReadKeys() {
  if (tw::Input::GetKeyDown(tw::Key::Space) || tw::Input::GetKeyDown(tw::Key::P)) TogglePause();
  if (tw::Input::GetKeyDown(tw::Key::Num1)) SetSpeed(1);
  if (tw::Input::GetKeyDown(tw::Key::Num2)) SetSpeed(2);
  if (tw::Input::GetKeyDown(tw::Key::Num4)) SetSpeed(4);
  if (tw::Input::GetKeyDown(tw::Key::Right)) NextSpeed();
  if (tw::Input::GetKeyDown(tw::Key::Escape)) Leave();
}

void ReplayViewer::HeldFrame() {
  ReplayViewer* v = Current();
  // With no viewer left to resume it, the engine would stay held, so normal speed is restored
  // here.
  if (v == nullptr) {
    tw::Engine::SetSpeed(1);
    return;
  }
  // Held, the UI does not run: the keys and a click on the pause button resume.
  v->ReadKeys();
  if (tw::Input::PointerUp()) {
    // AddButton returned the label, so the button whose rectangle is tested is the label's parent.
    const tw::GameObject* bar = v->pauseLabel_ ? &v->pauseLabel_->gameObject() : nullptr;
    const tw::Transform* button = bar != nullptr ? bar->transform().parent() : nullptr;
    const auto* rt = button != nullptr ? button->gameObject().GetComponent<tw::RectTransform>() : nullptr;
    // paused_ is checked last because ReadKeys may have resumed already in this frame; a click
    // would then pause it again.
    if (rt != nullptr && rt->screenRect().Contains(tw::Input::PointerPosition()) && v->paused_) v->TogglePause();
  }
}

void ReplayViewer::Show() {
  const RunTape& tape = RunTape::Get();
  const uint32_t step = tape.Playing() ? tape.Step() : 0;
  // A replay of 0 steps shows an empty track instead of dividing by zero.
  const float fraction = steps_ > 0 ? std::clamp(static_cast<float>(step) / static_cast<float>(steps_), 0.0f, 1.0f) : 0;
  if (tw::Image* f = fill_.Get()) {
    if (auto* rt = f->gameObject().GetComponent<tw::RectTransform>()) rt->anchorMax = {fraction, 1};
  }
  const int second = static_cast<int>(step / 60);
  // Builds the text once per second of play. A paused viewer passes, so that TogglePause can add
  // the paused mark within the same second.
  if (second == shownSecond_ && !paused_) return;
  shownSecond_ = second;
  const int total = static_cast<int>(steps_ / 60);
  char clock[64];
  // 60 steps make a second: step 3725 is second 62, shown as 01:02.
  std::snprintf(clock, sizeof clock, "%02d:%02d / %02d:%02d", second / 60, second % 60, total / 60, total % 60);
  text_ = tw::Localization::Get("Replay_Title") + "  " + clock;
  if (paused_) text_ += "  \u00b7  " + tw::Localization::Get("Replay_Paused");
  if (tw::Text* t = label_.Get()) t->SetText(text_);
}

void ReplayViewer::Update() {
  ReadKeys();
  // ReadKeys may have called Leave, after which the object is already marked for destruction.
  if (leaving_) return;
  const RunTape& tape = RunTape::Get();
  // Remembers that playback has begun. Until then the tape is not playing either, and without this
  // flag the viewer would leave while the scene is still loading.
  if (tape.Playing()) started_ = true;
  Show();
  // The replay is over at its last step, or when the run it plays has ended on its own.
  const bool over = started_ && (!tape.Playing() || tape.Step() + 1 >= steps_ ||
                                 tw::SceneManager::ActiveScene() != "GameScene");
  if (over) Leave();
}

void ReplayViewer::Leave() {
  // Escape, the button and the end of the replay all lead here; the first one wins. The flag also
  // tells OnDestroy that the engine has been reset.
  if (leaving_) return;
  leaving_ = true;
  tw::Engine::SetSpeed(1);
  tw::Engine::SetHeldFrame(nullptr);
  Replays::FinishRun();
  Replays::EndPlayback();
  // Copied first, as the member goes with the object destroyed on the next line.
  const std::string back = back_;
  tw::Destroy(&gameObject());
  // With no scene to return to, the whole program ends with exit code 0.
  if (back.empty()) {
    tw::Engine::Quit(0);
  } else {
    tw::SceneManager::LoadScene(back);
  }
}

void ReplayViewer::OnDestroy() {
  // Covers a viewer destroyed without Leave, such as one replaced by Open, so that it leaves
  // neither a held engine nor its hook behind.
  if (!leaving_) {
    tw::Engine::SetSpeed(1);
    tw::Engine::SetHeldFrame(nullptr);
  }
}
