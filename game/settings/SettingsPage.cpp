/*
 * Builds the second settings page from rows that each pair a step function with a function that
 * gives the shown text. A press runs the step, which edits a copy of GameSettings through Change
 * and applies it, and then Refresh sets the value texts again. The page is built on the first Open
 * and afterwards just shown and hidden, in turn with the popup's first page. A count of open pages
 * and the frame of the last close are shared statics, through which the popup learns that a back
 * press is not meant for it.
 */
#include "game/settings/SettingsPage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuild.h"
#include "game/settings/ControlsPage.h"
#include "game/settings/GameSettings.h"
#include "game/settings/SettingsWidgets.h"

namespace {

constexpr float kRowHeight = 64;
// The page shown, and the frame the last one closed in.
int openPages = 0;
// Starts at a value the frame counter does not reach, so nothing counts as just closed before the
// first Close.
uint64_t closedInFrame = UINT64_MAX;
constexpr float kFirstRowY = 256;

std::string Percent(float v) {
  return tw::Localization::Format("Settings_Percent", {tw::Localization::Number(std::lround(v * 100))});
}

// Steps `v` by `by` within [0, 1], wrapping from the top back to 0.
float StepFraction(float v, float by) {
  // Rounding to tenths stops float error from piling up over many presses: 0.3 goes to 0.4, and
  // 1.0 goes to 1.1, which wraps to 0.
  const float next = std::round((v + by) * 10.0f) / 10.0f;
  return next > 1.0f + 1e-4f ? 0.0f : std::min(next, 1.0f);
}

}  // namespace

namespace settings_ui {

// Drops spaces and raises the first letter of each word, leaving other letters as they are: "UI
// scale" gives "UIScale" after the prefix. Renaming a row's label therefore also changes the term
// its translation is looked up by.
std::string RowTerm(std::string_view prefix, const std::string& label) {
  std::string term(prefix);
  bool upper = true;
  for (const char c : label) {
    if (c == ' ') {
      upper = true;
      continue;
    }
    term.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
    upper = false;
  }
  return term;
}

tw::Button* MakeButton(const std::string& name, tw::Transform* parent, tw::Vector2 at, tw::Vector2 size, const std::string& text,
                       float fontSize, tw::Text** label) {
  tw::GameObject* o = tw::ui::Make(name, parent, {0.5f, 0.5f}, at, size);
  tw::ui::AddImage(o, tw::Sprites::Find("UI/Button"));
  auto* b = o->AddComponent<tw::Button>();
  b->pressedSprite = tw::Sprites::Find("UI/ButtonPressed");
  tw::GameObject* t = tw::ui::Stretch("Text", &o->transform());
  tw::Text* shown = tw::ui::AddText(t, text, fontSize, tw::TextAnchor::MiddleCenter, tw::ui::kButtonInk, true);
  // The label lies over the button, so it must not catch the pointer itself.
  shown->raycastTarget = false;
  if (label != nullptr) *label = shown;
  return b;
}

// The value text starts empty and the button does nothing yet; the caller has to connect the click
// and fill in the value from `shown`.
Row MakeRow(tw::Transform* page, const std::string& label, const RowLook& look, std::function<void()> step,
            std::function<std::string()> shown) {
  tw::GameObject* name = tw::ui::Make(label, page, {0.5f, 0.5f}, look.nameAt, look.nameSize);
  tw::Text* t = tw::ui::AddText(name, label, look.nameFont, tw::TextAnchor::MiddleLeft, tw::Color::White(), true);
  t->raycastTarget = false;
  tw::Text* value = nullptr;
  tw::Button* b = MakeButton(label + " Value", page, look.valueAt, look.valueSize, "", look.valueFont, &value);
  Row row;
  row.label = label;
  row.name.Reset(t);
  row.button.Reset(b);
  row.value.Reset(value);
  row.step = std::move(step);
  row.shown = std::move(shown);
  return row;
}

// The edit works on a copy, so the settings in use change in one go at Apply, not field by field.
void Change(const std::function<void(GameSettings&)>& edit) {
  GameSettings s = GameSettings::Current();
  edit(s);
  s.Apply();
}

std::string OnOff(bool on) { return tw::Localization::Get(on ? "Settings_On" : "Settings_Off"); }

}  // namespace settings_ui

using settings_ui::Change;
using settings_ui::MakeButton;
using settings_ui::OnOff;

void SettingsPage::Awake() {
  if (tw::Button* b = openButton.Get()) b->onClick.AddListener([this] { Open(); });
}

// Both halves are needed because the popup's Update may run before or after this page's. If
// before, the page still counts as open; if after, the closing frame matches.
bool SettingsPage::TakesBackKey() { return openPages > 0 || closedInFrame == tw::Time::frameCount; }

bool SettingsPage::PressRow(const std::string& label) {
  return settings_ui::PressRow(rows_, label);
}

// Covers the popup being switched off while this page or the controls page is up. The first page
// is put back for the next showing, and the count is lowered: left above zero, it would keep the
// popup from answering the back key.
void SettingsPage::OnDisable() {
  if (IsOpen()) {
    if (ControlsPage* c = controls_.Get()) c->Hide();
    page_.Get()->SetActive(false);
    if (tw::GameObject* f = frame.Get()) f->SetActive(true);
    --openPages;
  }
}

bool SettingsPage::IsOpen() const {
  const tw::GameObject* p = page_.Get();
  const ControlsPage* c = controls_.Get();
  // The controls page counts too, since this page may be hidden while that one is shown.
  return (p != nullptr && p->activeSelf()) || (c != nullptr && c->IsOpen());
}

void SettingsPage::Open() {
  if (page_.Get() == nullptr) Build();
  // A second Open must not raise openPages again, as one Close lowers it by just one.
  if (IsOpen()) return;
  if (tw::GameObject* f = frame.Get()) f->SetActive(false);
  page_.Get()->SetActive(true);
  ++openPages;
  Refresh();
  if (tw::Button* b = first_.Get()) b->Select();
  // Keeps Update from taking a back press in the frame of opening.
  openedThisFrame_ = true;
}

void SettingsPage::Close() {
  if (!IsOpen()) return;
  if (ControlsPage* c = controls_.Get()) c->Hide();
  page_.Get()->SetActive(false);
  --openPages;
  closedInFrame = tw::Time::frameCount;
  if (tw::GameObject* f = frame.Get()) f->SetActive(true);
  if (tw::Button* b = openButton.Get()) b->Select();
}

void SettingsPage::Update() {
  // The exchange stands first so that the flag is cleared whatever the other tests say. A page
  // that is open but not active has the controls page over it, and the back key belongs there.
  if (std::exchange(openedThisFrame_, false) || !IsOpen() || !page_.Get()->activeSelf()) return;
  // The back press that closed the controls page is not also this page's.
  if (ControlsPage::TookBackKey()) return;
  if (tw::Input::BackPressed()) Close();
}

void SettingsPage::AddRow(const std::string& label, std::function<void()> step, std::function<std::string()> shown) {
  // Rows go down from 256 in steps of 64, so the third sits at 128 and the ninth at -256. A tenth,
  // at -320, would run into the Back button.
  const float y = kFirstRowY - kRowHeight * static_cast<float>(rows_.size());
  const settings_ui::RowLook look{{-230, y}, {560, kRowHeight - 8}, 38, {300, y}, {440, kRowHeight - 8}, 34};
  settings_ui::Row row = settings_ui::MakeRow(&page_.Get()->transform(), label, look, std::move(step), std::move(shown));
  if (tw::Text* name = row.name.Get()) name->SetTerm(settings_ui::RowTerm("Settings_", label));
  // The click captures the row's index, not its address, because rows_ may move its elements as it
  // grows.
  const size_t index = rows_.size();
  row.button->onClick.AddListener([this, index] {
    rows_[index].step();
    Refresh();
  });
  // Must come before the move below, which empties `row`. The first row is the one Open focuses.
  if (rows_.empty()) first_ = row.button;
  rows_.push_back(std::move(row));
}

void SettingsPage::Build() {
  tw::GameObject* page = tw::ui::Make("SettingsPage", &gameObject().transform(), {0.5f, 0.5f}, {0, 0}, {1160, 800});
  tw::ui::AddImage(page, tw::Sprites::Find("UI/Panel"));
  page_.Reset(page);
  tw::GameObject* title = tw::ui::Make("Title", &page->transform(), {0.5f, 0.5f}, {0, 330}, {900, 90});
  tw::Text* heading = tw::ui::AddText(title, "", 64, tw::TextAnchor::MiddleCenter, tw::Color::White(), true);
  heading->SetTerm("Settings_MoreTitle");
  heading->shadow = 3;

  using tw::DisplayMode;
  AddRow("Display", [] {
    // Cycling by number relies on the three modes being numbered 0 to 2.
    Change([](GameSettings& s) { s.displayMode = static_cast<DisplayMode>((static_cast<int>(s.displayMode) + 1) % 3); });
  }, [] {
    switch (GameSettings::Current().displayMode) {
      case DisplayMode::Borderless: return tw::Localization::Get("Settings_Borderless");
      case DisplayMode::Exclusive: return tw::Localization::Get("Settings_Exclusive");
      default: return tw::Localization::Get("Settings_Windowed");
    }
  });
  AddRow("Vertical sync", [] { Change([](GameSettings& s) { s.vsync = !s.vsync; }); },
         [] { return OnOff(GameSettings::Current().vsync); });
  AddRow("Frame rate cap", [] {
    Change([](GameSettings& s) {
      const auto& caps = GameSettings::kFrameCaps;
      auto it = std::find(caps.begin(), caps.end(), s.frameCap);
      // The last cap wraps to the first, and so does a stored value that is not in the list.
      s.frameCap = it == caps.end() || it + 1 == caps.end() ? caps.front() : *(it + 1);
    });
  }, [] {
    const int cap = GameSettings::Current().frameCap;
    return cap == 0 ? tw::Localization::Get("Settings_Unlimited")
                    : tw::Localization::Format("Settings_Fps", {tw::Localization::Number(cap)});
  });
  AddRow("Master volume", [] { Change([](GameSettings& s) { s.masterVolume = StepFraction(s.masterVolume, 0.1f); }); },
         [] { return Percent(GameSettings::Current().masterVolume); });
  AddRow("Mute in background", [] { Change([](GameSettings& s) { s.muteInBackground = !s.muteInBackground; }); },
         [] { return OnOff(GameSettings::Current().muteInBackground); });
  AddRow("UI scale", [] {
    Change([](GameSettings& s) {
      const auto& steps = GameSettings::kUIScales;
      // Finds the first step above the current scale, so the steps must be in rising order. A
      // value between two steps moves to the larger one, and the largest wraps to the first.
      auto next = std::upper_bound(steps.begin(), steps.end(), s.uiScale);
      s.uiScale = next == steps.end() ? steps.front() : *next;
    });
  }, [] { return tw::Localization::Format("Settings_Percent", {tw::Localization::Number(GameSettings::Current().uiScale)}); });
  AddRow("Damage numbers", [] { Change([](GameSettings& s) { s.damageNumbers = !s.damageNumbers; }); },
         [] { return OnOff(GameSettings::Current().damageNumbers); });
  AddLanguageRow();
  AddControlsRow();
  tw::Text* backLabel = nullptr;
  tw::Button* back = MakeButton("BackButton", &page->transform(), {0, -342}, {360, 96}, "Back", 44, &backLabel);
  backLabel->SetTerm("UI_Back");
  back->onClick.AddListener([this] { Close(); });
  // Has to end hidden: Open calls IsOpen straight after Build and would return early on an active
  // page.
  page->SetActive(false);
}

// Sets all the rows again, not just the pressed one, so a change that affects another row's text
// shows too.
void SettingsPage::Refresh() {
  for (Row& r : rows_) {
    if (tw::Text* t = r.value.Get()) t->SetLocalized(r.shown);
  }
}

// The language row: each press moves to the tables' next language, applied at once (every text on
// screen follows before the next frame).
void SettingsPage::AddLanguageRow() {
  AddRow("Language", [] {
    Change([](GameSettings& s) {
      const std::vector<std::string> all = tw::Localization::Languages();
      if (all.empty()) return;
      // Starts from the language in use, not the stored one; one missing from the list leads to
      // the first. With no languages at all the setting is left as it was.
      auto it = std::find(all.begin(), all.end(), tw::Localization::Language());
      s.language = it == all.end() || it + 1 == all.end() ? all.front() : *(it + 1);
    });
  }, [] { return tw::Localization::NativeName(tw::Localization::Language()); });
}

void SettingsPage::AddControlsRow() {
  ControlsPage* controls = gameObject().AddComponent<ControlsPage>();
  controls_.Reset(controls);
  // Taken before AddRow, so it is the index this row is about to get. The step uses it to hand the
  // row's own button to the controls page.
  const size_t index = rows_.size();
  AddRow("Controls", [this, index] {
    if (ControlsPage* c = controls_.Get()) c->Open(page_.Get(), rows_[index].button.Get());
  }, [] { return tw::Localization::Get("Settings_ControlsValue"); });
}
