#include "game/settings/ControlsPage.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuild.h"
#include "game/settings/GameSettings.h"
#include "game/settings/SettingsWidgets.h"

namespace {

constexpr float kRowHeight = 68;
constexpr float kTopRow = 290;
uint64_t closedInFrame = UINT64_MAX;

using settings_ui::Change;
using settings_ui::OnOff;

// Steps `v` by `by` up to `max`, wrapping back to 0 after it.
float Step(float v, float by, float max) {
  const float next = std::round((v + by) / by) * by;
  return next > max + 1e-4f ? 0.0f : std::min(next, max);
}

std::string Seconds(float s) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(s));
  return text;
}

std::string PadFamilyLine() {
  switch (tw::Input::ConnectedPadFamily()) {
    case tw::PadFamily::Xbox: return "Controller: Xbox-style buttons";
    case tw::PadFamily::PlayStation: return "Controller: PlayStation-style buttons";
    default: return "No controller connected";
  }
}

}  // namespace

bool ControlsPage::TookBackKey() { return closedInFrame == tw::Time::frameCount; }

bool ControlsPage::IsOpen() const {
  const tw::GameObject* p = page_.Get();
  return p != nullptr && p->activeSelf();
}

void ControlsPage::Open(tw::GameObject* from, tw::Button* focusBack) {
  if (page_.Get() == nullptr) Build();
  if (IsOpen()) return;
  from_.Reset(from);
  focusBack_.Reset(focusBack);
  if (from != nullptr) from->SetActive(false);
  page_.Get()->SetActive(true);
  openedFrame_ = tw::Time::frameCount;
  StopCapture();
  SetStatus("");
  Refresh();
  if (tw::Button* b = first_.Get()) b->Select();
}

void ControlsPage::Hide() {
  StopCapture();
  if (tw::GameObject* p = page_.Get()) p->SetActive(false);
}

void ControlsPage::Close() {
  if (!IsOpen()) return;
  Hide();
  closedInFrame = tw::Time::frameCount;
  if (tw::GameObject* f = from_.Get()) f->SetActive(true);
  if (tw::Button* b = focusBack_.Get()) b->Select();
}

void ControlsPage::OnDisable() { Hide(); }

bool ControlsPage::PressRow(const std::string& label) {
  return settings_ui::PressRow(rows_, label);
}

void ControlsPage::SetStatus(const std::string& s) {
  status_ = s;
  if (tw::Text* t = statusText_.Get()) t->SetText(s);
}

void ControlsPage::StartCapture(tw::Action a) {
  capturing_ = a;
  captureFrame_ = tw::Time::frameCount;
  SetStatus("Press a key for " + std::string(tw::ActionName(a)) + " (Escape cancels)");
  Refresh();
}

void ControlsPage::StopCapture() {
  if (capturing_ == tw::Action::Count) return;
  capturing_ = tw::Action::Count;
  captureFrame_ = tw::Time::frameCount;
  Refresh();
}

void ControlsPage::TakeKey(tw::Key k) {
  const tw::Action a = capturing_;
  if (a == tw::Action::Count) return;
  StopCapture();
  GameSettings s = GameSettings::Current();
  const std::string name(tw::ActionName(a));
  const std::string key(tw::KeyName(k));
  const std::string kept(tw::KeyName(s.keys.Get(a)));
  tw::Action holder = tw::Action::Count;
  switch (s.keys.Bind(a, k, &holder)) {
    case tw::KeyBindings::Result::Reserved:
      SetStatus(key + " is kept for the menus. " + name + " stays on " + kept + ".");
      break;
    case tw::KeyBindings::Result::Taken:
      SetStatus(key + " is already " + std::string(tw::ActionName(holder)) + ". " + name + " stays on " + kept + ".");
      break;
    case tw::KeyBindings::Result::Unchanged: SetStatus(name + " stays on " + key + "."); break;
    case tw::KeyBindings::Result::Bound:
      s.Apply();
      SetStatus(name + " is now " + key + ".");
      break;
  }
  Refresh();
}

void ControlsPage::Update() {
  if (!IsOpen()) return;
  if (shownLabels_ != tw::Input::LabelsVersion()) Refresh();
  if (capturing_ != tw::Action::Count) {
    if (tw::Time::frameCount == captureFrame_) return;
    // Escape, a controller's back and a pointer press stop the wait; they bind nothing.
    if (tw::Input::GetKeyDown(tw::Key::Escape) || tw::Input::PointerDown() ||
        (tw::Input::BackPressed() && !tw::Input::ActionDown(tw::Action::Back))) {
      StopCapture();
      SetStatus("");
      return;
    }
    for (size_t i = 0; i < static_cast<size_t>(tw::Key::Count); ++i) {
      const auto k = static_cast<tw::Key>(i);
      if (tw::Input::GetKeyDown(k)) {
        TakeKey(k);
        return;
      }
    }
    return;
  }
  // A key that ended a wait this frame is not also a back press.
  if (tw::Time::frameCount == captureFrame_ || tw::Time::frameCount == openedFrame_) return;
  if (tw::Input::BackPressed()) Close();
}

ControlsPage::Row& ControlsPage::AddRow(const std::string& label, tw::Vector2 at, std::function<void()> step,
                                        std::function<std::string()> shown) {
  const settings_ui::RowLook look{{at.x - 330, at.y}, {340, kRowHeight - 8}, 32, at, {300, kRowHeight - 8}, 30};
  Row row;
  static_cast<settings_ui::Row&>(row) =
      settings_ui::MakeRow(&page_.Get()->transform(), label, look, std::move(step), std::move(shown));
  const size_t index = rows_.size();
  row.button->onClick.AddListener([this, index] {
    // The key that just ended a wait does not start another.
    if (capturing_ != tw::Action::Count || captureFrame_ == tw::Time::frameCount) return;
    rows_[index].step();
    Refresh();
  });
  if (rows_.empty()) first_ = row.button;
  rows_.push_back(std::move(row));
  return rows_.back();
}

void ControlsPage::Build() {
  tw::GameObject* page = tw::ui::Make("ControlsPage", &gameObject().transform(), {0.5f, 0.5f}, {0, 0}, {1640, 920});
  tw::ui::AddImage(page, tw::Sprites::Find("UI/Panel"));
  page_.Reset(page);
  tw::GameObject* title = tw::ui::Make("Title", &page->transform(), {0.5f, 0.5f}, {0, 392}, {900, 80});
  tw::ui::AddText(title, "Controls", 60, tw::TextAnchor::MiddleCenter, tw::Color::White(), true)->shadow = 3;

  // Keys on the left, each with its controller button beside it.
  for (size_t i = 0; i < tw::KeyBindings::kActions; ++i) {
    const auto a = static_cast<tw::Action>(i);
    const float y = kTopRow - kRowHeight * static_cast<float>(i);
    Row& r = AddRow(std::string(tw::ActionName(a)), {-300, y}, [this, a] { StartCapture(a); }, [this, a] {
      return capturing_ == a ? std::string("Press a key...") : std::string(tw::KeyName(GameSettings::Current().keys.Get(a)));
    });
    tw::GameObject* pad = tw::ui::Make(r.label + " Pad", &page->transform(),
                                       {0.5f, 0.5f}, {-40, y}, {200, kRowHeight - 8});
    tw::Text* pt = tw::ui::AddText(pad, "", 28, tw::TextAnchor::MiddleLeft, tw::Color{1.0f, 0.88f, 0.54f, 1.0f}, true);
    pt->raycastTarget = false;
    r.pad.Reset(pt);
  }

  // Touch, delay and visibility on the right.
  float y = kTopRow;
  auto next = [&y] {
    const float at = y;
    y -= kRowHeight;
    return tw::Vector2{600, at};
  };
  AddRow("Touch stick", next(), [] { Change([](GameSettings& s) { s.touchStickFloating = !s.touchStickFloating; }); },
         [] { return std::string(GameSettings::Current().touchStickFloating ? "Floating" : "Fixed"); });
  AddRow("Stick dead zone", next(), [] {
    Change([](GameSettings& s) { s.touchStickDeadZone = Step(s.touchStickDeadZone, 0.05f, GameSettings::kMaxDeadZone); });
  }, [] { return std::to_string(static_cast<int>(std::lround(GameSettings::Current().touchStickDeadZone * 100))) + " %"; });
  AddRow("Choice delay", next(), [] { Change([](GameSettings& s) { s.choiceDelay = Step(s.choiceDelay, 0.1f, 1.0f); }); },
         [] { return Seconds(GameSettings::Current().choiceDelay); });
  AddRow("Screen flashes", next(), [] { Change([](GameSettings& s) { s.screenFlashes = !s.screenFlashes; }); },
         [] { return OnOff(GameSettings::Current().screenFlashes); });
  AddRow("Projectile outline", next(), [] { Change([](GameSettings& s) { s.projectileOutline = !s.projectileOutline; }); },
         [] { return OnOff(GameSettings::Current().projectileOutline); });
  AddRow("Reset keys", next(), [this] {
    Change([](GameSettings& s) { s.keys = tw::KeyBindings{}; });
    SetStatus("Every key is back on its default.");
  }, [] { return std::string("Defaults"); });

  tw::GameObject* padLine = tw::ui::Make("PadFamily", &page->transform(), {0.5f, 0.5f}, {430, y - 10}, {700, 50});
  tw::Text* pl = tw::ui::AddText(padLine, "", 28, tw::TextAnchor::MiddleCenter, tw::Color{1.0f, 0.88f, 0.54f, 1.0f}, true);
  pl->raycastTarget = false;
  padText_.Reset(pl);

  tw::GameObject* status = tw::ui::Make("Status", &page->transform(), {0.5f, 0.5f}, {0, -318}, {1500, 56});
  tw::Text* st = tw::ui::AddText(status, "", 30, tw::TextAnchor::MiddleCenter, tw::Color::White(), true);
  st->raycastTarget = false;
  st->shadow = 2;
  statusText_.Reset(st);

  tw::Button* back = settings_ui::MakeButton("BackButton", &page->transform(), {0, -392}, {340, 84}, "Back", 42, nullptr);
  back->onClick.AddListener([this] {
    if (capturing_ == tw::Action::Count && captureFrame_ != tw::Time::frameCount) Close();
  });
  page->SetActive(false);
}

void ControlsPage::Refresh() {
  shownLabels_ = tw::Input::LabelsVersion();
  const tw::PadFamily family = tw::Input::ConnectedPadFamily();
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& r = rows_[i];
    if (tw::Text* t = r.value.Get()) t->SetText(r.shown());
    if (tw::Text* p = r.pad.Get()) {
      p->SetText(std::string(tw::PadButtonName(static_cast<tw::Action>(i), family)));
    }
  }
  if (tw::Text* t = padText_.Get()) t->SetText(PadFamilyLine());
}
