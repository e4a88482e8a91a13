/*
 * Builds and runs a settings page where keys are rebound and touch, delay and visibility options
 * are stepped. Open builds the page on first use, hides the object it came from and raises the
 * canvas's minimum size; Close undoes this. A press on a key row starts a wait, Update passes the
 * next key to TakeKey, and TakeKey binds it or reports why not. Frame numbers kept for opening,
 * closing and each wait's start and end stop one press from acting twice. Texts are set as
 * functions, and Refresh sets them anew when something changes.
 */
#include "game/settings/ControlsPage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuild.h"
#include "game/settings/GameSettings.h"
#include "game/settings/SettingsWidgets.h"

namespace {

constexpr float kRowHeight = 68;
constexpr float kTopRow = 290;
// The page's size, and the room it needs on its canvas (a larger UI scale stops short of that).
constexpr tw::Vector2 kPageSize{1640, 920};
constexpr tw::Vector2 kRoom{1700, 960};
// The frame in which a page was last closed, shared by all instances; the start value stands for
// no close yet.
uint64_t closedInFrame = UINT64_MAX;

using settings_ui::Change;
using settings_ui::OnOff;

// Steps `v` by `by` up to `max`, wrapping back to 0 after it.
float Step(float v, float by, float max) {
  // Rounding to a multiple of `by` stops float error from building up over many presses. With by
  // 0.1 and max 1, 0.3 gives 0.4, while 1.0 gives 1.1 and so wraps to 0. The small tolerance keeps
  // a product just above max from wrapping too early.
  const float next = std::round((v + by) / by) * by;
  return next > max + 1e-4f ? 0.0f : std::min(next, max);
}

using L = tw::Localization;

std::string Seconds(float s) { return L::Format("Controls_Seconds", {L::Decimal(s, 1)}); }

std::string PadFamilyLine() {
  switch (tw::Input::ConnectedPadFamily()) {
    case tw::PadFamily::Xbox: return L::Get("Controls_PadXbox");
    case tw::PadFamily::PlayStation: return L::Get("Controls_PadPlayStation");
    default: return L::Get("Controls_PadNone");
  }
}

// A row's label in the chosen language: "Touch stick" -> the term "Controls_TouchStick".
std::function<std::string()> Named(const std::string& label) {
  // The term is worked out once, but the text is looked up at each call, so it follows a change of
  // language.
  return [term = settings_ui::RowTerm("Controls_", label)] { return L::Get(term); };
}

}  // namespace

// True for the rest of the frame in which Close ran, so a caller can tell that this frame's back
// press has already been used.
bool ControlsPage::TookBackKey() { return closedInFrame == tw::Time::frameCount; }

bool ControlsPage::IsOpen() const {
  const tw::GameObject* p = page_.Get();
  return p != nullptr && p->activeSelf();
}

void ControlsPage::Open(tw::GameObject* from, tw::Button* focusBack) {
  if (page_.Get() == nullptr) Build();
  // A second Open while the page shows is ignored; going on would overwrite keptRoom_ with the
  // raised size and lose the canvas's own.
  if (IsOpen()) return;
  from_.Reset(from);
  focusBack_.Reset(focusBack);
  if (from != nullptr) from->SetActive(false);
  page_.Get()->SetActive(true);
  if (auto* canvas = gameObject().GetComponent<tw::Canvas>()) {
    keptRoom_ = canvas->minSize;
    canvas->minSize = {std::max(keptRoom_.x, kRoom.x), std::max(keptRoom_.y, kRoom.y)};
  }
  // Update ignores back in this frame, so the press that opened the page cannot close it at once.
  openedFrame_ = tw::Time::frameCount;
  StopCapture();
  SetStatus(nullptr);
  Refresh();
  if (tw::Button* b = first_.Get()) b->Select();
}

// Takes the page down without showing the object it came from or moving the focus, which is why
// OnDisable uses it and not Close. The canvas size is put back only if the page was showing, as
// keptRoom_ holds a current value only then.
void ControlsPage::Hide() {
  StopCapture();
  tw::GameObject* p = page_.Get();
  if (p == nullptr || !p->activeSelf()) return;
  p->SetActive(false);
  if (auto* canvas = gameObject().GetComponent<tw::Canvas>()) canvas->minSize = keptRoom_;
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

void ControlsPage::SetStatus(std::function<std::string()> make) {
  // The text is made before `make` is moved away below. A null `make` clears the status.
  status_ = make ? make() : std::string();
  if (tw::Text* t = statusText_.Get()) t->SetLocalized(std::move(make));
}

const std::string& ControlsPage::Status() const {
  const tw::Text* t = statusText_.Get();
  // The shown text wins, since it can change with the language; status_ answers while no text
  // object exists.
  return t != nullptr ? t->text : status_;
}

void ControlsPage::StartCapture(tw::Action a) {
  capturing_ = a;
  // Update skips this frame, so the key that pressed the row is not taken as the new binding.
  captureFrame_ = tw::Time::frameCount;
  SetStatus([a] { return L::Format("Controls_PressKey", {tw::ActionLabel(a), tw::KeyLabel(tw::Key::Escape)}); });
  Refresh();
}

void ControlsPage::StopCapture() {
  if (capturing_ == tw::Action::Count) return;
  capturing_ = tw::Action::Count;
  // Marks the end of the wait as well as its start: for the rest of this frame Update, the rows
  // and the back button ignore presses. With no wait running the early return leaves the mark
  // alone.
  captureFrame_ = tw::Time::frameCount;
  Refresh();
}

void ControlsPage::TakeKey(tw::Key k) {
  const tw::Action a = capturing_;
  if (a == tw::Action::Count) return;
  // The wait ends first, whatever the outcome: a refused key leaves the old binding and the row
  // must be pressed again.
  StopCapture();
  GameSettings s = GameSettings::Current();
  // Read before Bind, which may change it; the refusal messages name the key that stays.
  const tw::Key kept = s.keys.Get(a);
  tw::Action holder = tw::Action::Count;
  switch (s.keys.Bind(a, k, &holder)) {
    case tw::KeyBindings::Result::Reserved:
      SetStatus([a, k, kept] { return L::Format("Controls_Reserved", {tw::KeyLabel(k), tw::ActionLabel(a), tw::KeyLabel(kept)}); });
      break;
    case tw::KeyBindings::Result::Taken:
      SetStatus([a, k, kept, holder] {
        return L::Format("Controls_Taken", {tw::KeyLabel(k), tw::ActionLabel(holder), tw::ActionLabel(a), tw::KeyLabel(kept)});
      });
      break;
    case tw::KeyBindings::Result::Unchanged:
      SetStatus([a, k] { return L::Format("Controls_Unchanged", {tw::ActionLabel(a), tw::KeyLabel(k)}); });
      break;
    case tw::KeyBindings::Result::Bound:
      // Bind worked on a copy of the settings, so a new key takes effect only here; the other
      // results drop the copy.
      s.Apply();
      SetStatus([a, k] { return L::Format("Controls_Bound", {tw::ActionLabel(a), tw::KeyLabel(k)}); });
      break;
  }
  Refresh();
}

void ControlsPage::Update() {
  if (!IsOpen()) return;
  // Key or pad labels have changed since the last Refresh, so the rows are written again.
  if (shownLabels_ != tw::Input::LabelsVersion()) Refresh();
  if (capturing_ != tw::Action::Count) {
    if (tw::Time::frameCount == captureFrame_) return;
    // Escape, a controller's back and a pointer press stop the wait; they bind nothing.
    if (tw::Input::GetKeyDown(tw::Key::Escape) || tw::Input::PointerDown() ||
        (tw::Input::BackPressed() && !tw::Input::ActionDown(tw::Action::Back))) {
      StopCapture();
      SetStatus(nullptr);
      return;
    }
    // The first key down in enum order wins if several go down in one frame. A press that counts
    // as the Back action is let through by the test above, so its key can be chosen too.
    for (size_t i = 0; i < static_cast<size_t>(tw::Key::Count); ++i) {
      const auto k = static_cast<tw::Key>(i);
      if (tw::Input::GetKeyDown(k)) {
        TakeKey(k);
        return;
      }
    }
    // While a wait runs, back never reaches the Close below.
    return;
  }
  // A key that ended a wait this frame is not also a back press.
  if (tw::Time::frameCount == captureFrame_ || tw::Time::frameCount == openedFrame_) return;
  if (tw::Input::BackPressed()) Close();
}

ControlsPage::Row& ControlsPage::AddRow(const std::string& label, std::function<std::string()> named, tw::Vector2 at,
                                        std::function<void()> step, std::function<std::string()> shown) {
  // The first position lies 330 left of `at`: -630 for the key column at -300, and 270 for the
  // right column at 600. Heights are 8 less than the row step, which leaves a gap between rows.
  const settings_ui::RowLook look{{at.x - 330, at.y}, {340, kRowHeight - 8}, 32, at, {300, kRowHeight - 8}, 30};
  Row row;
  // Fills just the shared part of the row; `pad` stays empty unless Build sets it, as it does for
  // key rows.
  static_cast<settings_ui::Row&>(row) =
      settings_ui::MakeRow(&page_.Get()->transform(), label, look, std::move(step), std::move(shown));
  if (tw::Text* t = row.name.Get()) t->SetLocalized(std::move(named));
  // The listener keeps an index, not a reference, because rows_ may move its rows as it grows. For
  // the same reason the returned reference holds only until the next AddRow.
  const size_t index = rows_.size();
  row.button->onClick.AddListener([this, index] {
    // The key that just ended a wait does not start another.
    if (capturing_ != tw::Action::Count || captureFrame_ == tw::Time::frameCount) return;
    rows_[index].step();
    Refresh();
  });
  // The first row added gets the focus when the page opens.
  if (rows_.empty()) first_ = row.button;
  rows_.push_back(std::move(row));
  return rows_.back();
}

void ControlsPage::Build() {
  tw::GameObject* page = tw::ui::Make("ControlsPage", &gameObject().transform(), {0.5f, 0.5f}, {0, 0}, kPageSize);
  tw::ui::AddImage(page, tw::Sprites::Find("UI/Panel"));
  // Must be set before the first AddRow, which hangs its row under page_.
  page_.Reset(page);
  tw::GameObject* title = tw::ui::Make("Title", &page->transform(), {0.5f, 0.5f}, {0, 392}, {900, 80});
  tw::Text* heading = tw::ui::AddText(title, "", 60, tw::TextAnchor::MiddleCenter, tw::Color::White(), true);
  heading->SetTerm("Settings_Controls");
  heading->shadow = 3;

  // Keys on the left, each with its controller button beside it.
  for (size_t i = 0; i < tw::KeyBindings::kActions; ++i) {
    const auto a = static_cast<tw::Action>(i);
    // Rows go down from 290 in steps of 68: 290, 222, 154. Key rows must be added before the
    // others, since Refresh takes a row's index as its action.
    const float y = kTopRow - kRowHeight * static_cast<float>(i);
    Row& r = AddRow(std::string(tw::ActionName(a)), [a] { return tw::ActionLabel(a); }, {-300, y}, [this, a] { StartCapture(a); },
                    [this, a] { return capturing_ == a ? L::Get("Controls_Waiting") : tw::KeyLabel(GameSettings::Current().keys.Get(a)); });
    tw::GameObject* pad = tw::ui::Make(r.label + " Pad", &page->transform(),
                                       {0.5f, 0.5f}, {-40, y}, {200, kRowHeight - 8});
    tw::Text* pt = tw::ui::AddText(pad, "", 28, tw::TextAnchor::MiddleLeft, tw::Color{1.0f, 0.88f, 0.54f, 1.0f}, true);
    pt->raycastTarget = false;
    r.pad.Reset(pt);
  }

  // Touch, delay and visibility on the right.
  float y = kTopRow;
  auto next = [&y] {
    // Each call hands out the current height and then moves down, so a row added between two
    // others shifts those after it, and the pad line below them as well.
    const float at = y;
    y -= kRowHeight;
    return tw::Vector2{600, at};
  };
  AddRow("Touch stick", Named("Touch stick"), next(), [] { Change([](GameSettings& s) { s.touchStickFloating = !s.touchStickFloating; }); },
         [] { return L::Get(GameSettings::Current().touchStickFloating ? "Controls_Floating" : "Controls_Fixed"); });
  AddRow("Stick dead zone", Named("Stick dead zone"), next(), [] {
    Change([](GameSettings& s) { s.touchStickDeadZone = Step(s.touchStickDeadZone, 0.05f, GameSettings::kMaxDeadZone); });
  }, [] { return L::Format("Settings_Percent", {L::Number(std::lround(GameSettings::Current().touchStickDeadZone * 100))}); });
  AddRow("Choice delay", Named("Choice delay"), next(), [] { Change([](GameSettings& s) { s.choiceDelay = Step(s.choiceDelay, 0.1f, 1.0f); }); },
         [] { return Seconds(GameSettings::Current().choiceDelay); });
  AddRow("Screen flashes", Named("Screen flashes"), next(), [] { Change([](GameSettings& s) { s.screenFlashes = !s.screenFlashes; }); },
         [] { return OnOff(GameSettings::Current().screenFlashes); });
  AddRow("Projectile outline", Named("Projectile outline"), next(), [] { Change([](GameSettings& s) { s.projectileOutline = !s.projectileOutline; }); },
         [] { return OnOff(GameSettings::Current().projectileOutline); });
  AddRow("Reset keys", Named("Reset keys"), next(), [this] {
    // Replaces the bindings with a default-made set; the Refresh after the row's step then shows
    // the new keys.
    Change([](GameSettings& s) { s.keys = tw::KeyBindings{}; });
    SetStatus([] { return L::Get("Controls_KeysReset"); });
  }, [] { return L::Get("Controls_Defaults"); });

  tw::GameObject* padLine = tw::ui::Make("PadFamily", &page->transform(), {0.5f, 0.5f}, {430, y - 10}, {700, 50});
  tw::Text* pl = tw::ui::AddText(padLine, "", 28, tw::TextAnchor::MiddleCenter, tw::Color{1.0f, 0.88f, 0.54f, 1.0f}, true);
  pl->raycastTarget = false;
  padText_.Reset(pl);

  tw::GameObject* status = tw::ui::Make("Status", &page->transform(), {0.5f, 0.5f}, {0, -318}, {1500, 56});
  tw::Text* st = tw::ui::AddText(status, "", 30, tw::TextAnchor::MiddleCenter, tw::Color::White(), true);
  st->raycastTarget = false;
  st->shadow = 2;
  statusText_.Reset(st);

  tw::Text* backLabel = nullptr;
  tw::Button* back = settings_ui::MakeButton("BackButton", &page->transform(), {0, -392}, {340, 84}, "", 42, &backLabel);
  backLabel->SetTerm("UI_Back");
  back->onClick.AddListener([this] {
    // As with the rows, a press during a wait, or in the frame one ended, does not leave the page.
    if (capturing_ == tw::Action::Count && captureFrame_ != tw::Time::frameCount) Close();
  });
  // Left inactive so that Open, which returns early for an active page, goes on to show it.
  page->SetActive(false);
}

void ControlsPage::Refresh() {
  // Stored first, so Update does not call this again until the labels next change.
  shownLabels_ = tw::Input::LabelsVersion();
  const tw::PadFamily family = tw::Input::ConnectedPadFamily();
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& r = rows_[i];
    if (tw::Text* t = r.value.Get()) t->SetLocalized(r.shown);
    // Only key rows have a pad text, so the index is turned into an action just for rows where it
    // is one.
    if (tw::Text* p = r.pad.Get()) {
      p->SetLocalized([a = static_cast<tw::Action>(i), family] { return tw::PadButtonLabel(a, family); });
    }
  }
  if (tw::Text* t = padText_.Get()) t->SetLocalized(PadFamilyLine);
}
