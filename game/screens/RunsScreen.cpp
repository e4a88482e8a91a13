/*
 * Shows the recorded runs as a list beside the details of the chosen one, and on a second tab the
 * best times, the lifetime totals and the daily runs. Start reads the runs once and builds both
 * pages in code; afterwards ShowRecords switches between the pages and ShowRun replaces the detail
 * panel alone. runs_, rows_ and shown_ share one index, so the list must not change without its
 * rows being rebuilt. leaving_ is set once a change of scene is under way and makes further
 * presses of Back and Watch do nothing.
 */
#include "game/screens/RunsScreen.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuild.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Dialogs.h"
#include "game/audio/AudioClips.h"
#include "game/panels/GameoverPanel.h"
#include "game/mods/Mods.h"
#include "game/profile/DataManager.h"
#include "game/profile/RunHistory.h"
#include "game/relics/Relic.h"
#include "game/replays/Replays.h"
#include "game/run/DailyRun.h"
#include "game/screens/RunCharts.h"
#include "game/settings/SettingsWidgets.h"

namespace {

using tw::Color;
using tw::Vector2;

constexpr Color kBackdrop{0.086f, 0.078f, 0.153f, 1};
constexpr Color kHeader{0.227f, 0.192f, 0.345f, 1};
constexpr Color kPanel{0.16f, 0.145f, 0.25f, 1};
constexpr Color kSoft{0.82f, 0.8f, 0.9f, 1};
constexpr Color kGold{1, 0.88f, 0.54f, 1};
constexpr Color kTabOff{0.8f, 0.78f, 0.84f, 1};
constexpr Color kRowChosen{1, 0.86f, 0.45f, 1};
constexpr float kHeaderHeight = 150;
// The pages lie between the header and the bottom of the 1920 x 1080 design.
constexpr float kPageTop = 540 - kHeaderHeight - 20;
constexpr float kPageBottom = -520;
// The page area runs from 370 down to -520, which makes it 890 high with its centre at -75. The
// panels of both pages take their height and position from it.
constexpr float kPageHeight = kPageTop - kPageBottom;
constexpr float kPageY = (kPageTop + kPageBottom) / 2;
constexpr Vector2 kListSize{580, kPageHeight};
// The list covers x from -930 to -350 and the run panel from -310 to 930, leaving a gap of 40.
// Widening one means narrowing the other.
constexpr float kListX = -930 + kListSize.x / 2;
constexpr Vector2 kRunSize{1240, kPageHeight};
constexpr float kRunX = 930 - kRunSize.x / 2;
constexpr Vector2 kRow{548, 124};

tw::Text* Label(tw::Transform* parent, const std::string& name, Vector2 at, Vector2 size, float font,
                tw::TextAnchor align = tw::TextAnchor::MiddleLeft, Color color = tw::Color::White(), bool bold = false) {
  tw::GameObject* o = tw::ui::Make(name, parent, {0.5f, 0.5f}, at, size);
  tw::Text* t = tw::ui::AddText(o, "", font, align, color, bold);
  t->raycastTarget = false;
  // One line each; the layout check says so when one does not fit.
  t->wrap = false;
  return t;
}

// The wrapping counterpart of Label, for messages that may need more than one line.
tw::Text* Lines(tw::Transform* parent, const std::string& name, Vector2 at, Vector2 size, float font, Color color) {
  tw::Text* t = Label(parent, name, at, size, font, tw::TextAnchor::MiddleCenter, color);
  t->wrap = true;
  return t;
}

// Makes `view` a scroll view of one column of `cell` rows; the rows go under the content returned.
tw::GameObject* ScrollList(tw::GameObject* view, Vector2 cell, float spacing) {
  tw::ui::AddImage(view, nullptr, {0, 0, 0, 0});  // catches the drags and the wheel
  auto* scroll = view->AddComponent<tw::ScrollRect>();
  scroll->scrollSensitivity = 140;
  scroll->smoothTime = 0.18f;
  tw::GameObject* content = tw::World::Get().Create("Content", &view->transform());
  auto* crt = content->AddComponent<tw::RectTransform>();
  // Anchored along the view's top edge with the pivot there too, so the content is as wide as the
  // view and grows downwards with its rows.
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  crt->SetOffsetMin({0, 0});
  crt->SetOffsetMax({0, 0});
  auto* grid = content->AddComponent<tw::GridLayoutGroup>();
  grid->cellSize = cell;
  grid->spacing = {0, spacing};
  grid->columns = 1;
  grid->padding = {4, 4, 4, 4};
  grid->fitContent = true;
  scroll->content = crt;
  return content;
}

tw::GameObject* Panel(tw::Transform* parent, const std::string& name, Vector2 at, Vector2 size) {
  tw::GameObject* o = tw::ui::Make(name, parent, {0.5f, 0.5f}, at, size);
  tw::ui::AddImage(o, nullptr, kPanel)->raycastTarget = false;
  return o;
}

std::string Clock(float seconds) { return GameoverPanel::SurvivedText(seconds); }

// A code DataManager has no name for is passed to the localization itself, so a record of an
// unknown character still gets a text.
std::string CharacterName(const std::string& code) {
  return tw::Localization::Get(DataManager::Instance().GetCharacterNameByCode(code).value_or(code));
}

std::string MapName(const std::string& code) { return tw::Localization::Get("Map_" + code + "_Name"); }

// "Priestess · Moor · hard"
std::string Played(const std::string& character, const std::string& map, bool hard) {
  std::string out = CharacterName(character) + " · " + MapName(map);
  if (hard) out += " · " + tw::Localization::Get("Runs_Hard");
  return out;
}

// "2027-01-04 01:59" from a record's UTC stamp.
// A mod set short enough for its line: whole mods up to kModSetShown characters, then "…".
constexpr size_t kModSetShown = 80;
// Looks for the last separator starting at or before position 80 and cuts there. With separators
// at 30, 62 and 95 the first 62 characters stay. A single name longer than the limit has no
// separator to cut at and is cut at 80.
std::string ShortModSet(const std::string& set) {
  if (set.size() <= kModSetShown) return set;
  const size_t cut = set.rfind(", ", kModSetShown);
  return set.substr(0, cut == std::string::npos || cut == 0 ? kModSetShown : cut) + " …";
}

// Takes ten characters of date, skips the one between date and time, and takes five of hours and
// minutes. The stamp must have at least 11 characters, because substr throws when its start lies
// past the end.
std::string When(const RunRecord& r) { return r.date.substr(0, 10) + " " + r.date.substr(11, 5); }

// How the run ended: cleared, or the kind of enemy whose touch ended it.
std::string Ending(const RunRecord& r) {
  if (r.cleared) return tw::Localization::Get("Runs_Cleared");
  if (!r.dead) return tw::Localization::Get("Runs_Stopped");
  // Digits at the end are dropped so that numbered variants of an enemy share one term: "Abc12"
  // looks up "Runs_EnemyAbc". A name that is empty, all digits or without a term gives the general
  // text for a lost run.
  std::string family = r.killedBy;
  while (!family.empty() && family.back() >= '0' && family.back() <= '9') family.pop_back();
  const std::string term = "Runs_Enemy" + family;
  if (family.empty() || !tw::Localization::Has(term)) return tw::Localization::Get("Runs_Lost");
  return tw::Localization::Format("Runs_KilledBy", {tw::Localization::Get(term)});
}

// Empty for a run that was not a daily one; the callers test for that to leave out the separator
// as well.
std::string DailyTag(const RunRecord& r) {
  if (r.daily.empty()) return {};
  return tw::Localization::Get(r.dailyCounts ? "Runs_Daily" : "Runs_DailyPractice");
}

size_t Minutes(const RunRecord& r) {
  // A last minute of less than a second counts with the one before, as the record keeps it.
  const size_t bySeconds = static_cast<size_t>(std::ceil((std::max(1.0f, r.seconds) - 1.0f) / 60.0f));
  // The longer of the two counts wins, so no recorded minute of kills is dropped below the limit.
  // By seconds alone, 600.5 gives 10 minutes and 602 gives 11. The lower bound of 1 gives even the
  // shortest run one bar.
  return std::clamp<size_t>(std::max(bySeconds, r.killsPerMinute.size()), 1, RunHistory::kMaxSeries);
}

}  // namespace

// Gives a path only when the file is there at this moment. The error code overload makes a failing
// file system count as "no replay" instead of throwing. ShowRun uses the answer to show the Watch
// button, and WatchPressed asks again because the file may have gone since.
std::optional<std::filesystem::path> RunsScreen::ReplayFile(const RunRecord& run) {
  if (run.replay.empty() || !tw::PlayerPrefs::IsOpen()) return std::nullopt;
  const std::filesystem::path folder = Replays::Folder();
  if (folder.empty()) return std::nullopt;
  const std::filesystem::path file = folder / run.replay;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

// The order matters: BuildFrame makes one row per entry of runs_, and ShowRecords then needs the
// pages, tabs and rows to exist.
void RunsScreen::Start() {
  runs_ = RunHistory::Recent(kListed);
  BuildFrame();
  ShowRecords(false);
}

void RunsScreen::BuildFrame() {
  tw::GameObject* canvas = tw::ui::MakeCanvas("Canvas", 0);
  canvas->GetComponent<tw::Canvas>()->keyNavigation = true;
  tw::Transform* root = &canvas->transform();
  tw::ui::AddImage(tw::ui::Stretch("Background", root), nullptr, kBackdrop)->raycastTarget = false;

  tw::GameObject* header = tw::ui::Stretch("Header", root);
  auto* hr = header->GetComponent<tw::RectTransform>();
  // Raising the lower anchor to the top edge turns the stretched rectangle into a strip across the
  // full width; the offsets below give it its height of 150.
  hr->anchorMin = {0, 1};
  hr->SetOffsetMin({0, -kHeaderHeight});
  hr->SetOffsetMax({0, 0});
  tw::ui::AddImage(header, nullptr, kHeader)->raycastTarget = false;
  tw::GameObject* title = tw::ui::Make("Title", &header->transform(), {0.5f, 0.5f}, {-120, 0}, {620, 120});
  tw::Text* t = tw::ui::AddText(title, "", 76, tw::TextAnchor::MiddleCenter, tw::Color::White(), true);
  t->raycastTarget = false;
  t->shadow = 4;
  t->SetTerm("UI_Runs");

  tw::Text* label = nullptr;
  tw::Button* back = settings_ui::MakeButton("Back", &header->transform(), {0, 0}, {260, 104}, "", 46, &label);
  if (auto* r = back->gameObject().GetComponent<tw::RectTransform>()) {
    // Moves the button from the header's centre to its left edge, so it keeps its distance from
    // the edge when the canvas is wider or narrower than the design.
    r->anchorMin = r->anchorMax = {0, 0.5f};
    r->anchoredPosition = {170, 0};
  }
  label->SetTerm("UI_Back");
  back->onClick.AddListener([this] { BackPressed(); });
  back_.Reset(back);
  auto tab = [&](const char* name, const char* term, float x, bool records) {
    tw::Text* text = nullptr;
    tw::Button* b = settings_ui::MakeButton(name, &header->transform(), {x, 0}, {330, 96}, "", 40, &text);
    text->SetTerm(term);
    // `records` is captured by value, because the tab's listener outlives this call.
    b->onClick.AddListener([this, records] {
      AudioClips::PlayCurrent("Click");
      ShowRecords(records);
    });
    return b;
  };
  listTab_.Reset(tab("TabRuns", "Runs_TabRuns", 380, false));
  recordsTab_.Reset(tab("TabRecords", "Runs_TabRecords", 730, true));

  // A fixed 1920 x 1080 rectangle around the centre, so the page constants hold whatever size the
  // canvas has. The two pages fill it and lie on top of each other; ShowRecords keeps one of them
  // active.
  tw::GameObject* pages = tw::ui::Make("Pages", root, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
  listPage_.Reset(tw::World::Get().Create("RunsPage", &pages->transform()));
  listPage_->AddComponent<tw::RectTransform>()->Stretch();
  recordsPage_.Reset(tw::World::Get().Create("RecordsPage", &pages->transform()));
  recordsPage_->AddComponent<tw::RectTransform>()->Stretch();
  // Both builders put their panels under the pages made just above, so they cannot run earlier.
  BuildList();
  BuildRecords();
}

void RunsScreen::BuildList() {
  tw::Transform* page = &listPage_->transform();
  tw::GameObject* list = Panel(page, "List", {kListX, kPageY}, kListSize);
  if (runs_.empty()) {
    Lines(&list->transform(), "Empty", {0, 0}, {kListSize.x - 60, 400}, 34, kSoft)
        ->SetTerm("Runs_None");
  }
  // A problem with the history is shown at the foot of the run area, whether or not there are runs
  // to list.
  if (const std::string problem = RunHistory::Problem(); !problem.empty()) {
    Lines(page, "Problem", {kRunX, kPageBottom + 40}, {kRunSize.x, 70}, 26, kGold)
        ->SetText(problem);
  }
  tw::GameObject* view = tw::ui::Stretch("View", &list->transform(), 14);
  tw::GameObject* content = ScrollList(view, kRow, 10);

  // Row i belongs to runs_[i]. ShowRun and ShowRecords rely on that when they colour or select a
  // row.
  rows_.clear();
  for (size_t i = 0; i < runs_.size(); ++i) {
    const RunRecord& r = runs_[i];
    tw::GameObject* row = tw::ui::Make("Run_" + std::to_string(r.id), &content->transform(), {0.5f, 0.5f}, {0, 0}, kRow);
    tw::ui::AddImage(row, tw::Sprites::Find("UI/Button"));
    auto* b = row->AddComponent<tw::Button>();
    b->pressedSprite = tw::Sprites::Find("UI/ButtonPressed");
    // Captures the index rather than the record, as ShowRun needs it to mark the row as well.
    b->onClick.AddListener([this, i] {
      AudioClips::PlayCurrent("Click");
      ShowRun(i);
    });
    const std::string when = When(r), clock = Clock(r.seconds);
    Label(&row->transform(), "When", {0, 36}, {kRow.x - 36, 38}, 27, tw::TextAnchor::MiddleLeft, tw::ui::kButtonInk, true)
        ->SetText(when + "   " + clock);
    // The text functions below are handed over to the labels, so they hold copies instead of
    // references to this loop's variables.
    const std::string character = r.character, map = r.map;
    const bool hard = r.hard;
    Label(&row->transform(), "What", {0, 0}, {kRow.x - 36, 36}, 25, tw::TextAnchor::MiddleLeft, tw::ui::kButtonInk)
        ->SetLocalized([character, map, hard] { return Played(character, map, hard); });
    const RunRecord copy = r;
    Label(&row->transform(), "How", {0, -36}, {kRow.x - 30, 34}, 20, tw::TextAnchor::MiddleLeft, tw::ui::kButtonInk)
        ->SetLocalized([copy] {
          const std::string tag = DailyTag(copy);
          return tag.empty() ? Ending(copy) : Ending(copy) + " · " + tag;
        });
    rows_.emplace_back(b);
  }

  tw::Text* watchLabel = nullptr;
  // The button is a child of the list page and not of the run panel, so it survives when ClearPage
  // destroys that panel. It starts hidden until ShowRun finds a replay for the chosen run.
  tw::Button* watch = settings_ui::MakeButton("Watch", page, {kRunX + kRunSize.x / 2 - 150, kPageY + kRunSize.y / 2 - 62},
                                              {250, 88}, "", 40, &watchLabel);
  watchLabel->SetTerm("Runs_Watch");
  watch->onClick.AddListener([this] { WatchPressed(); });
  watch->gameObject().SetActive(false);
  watch_.Reset(watch);
}

// Emptying the reference together with the panel lets ShowRun see that no page is up and build a
// new one, even for the same index.
void RunsScreen::ClearPage() {
  if (tw::GameObject* old = runPage_.Get()) tw::Destroy(old);
  runPage_.Reset(nullptr);
}

void RunsScreen::ShowRun(size_t index) {
  if (index >= runs_.size()) return;
  // Choosing the run already on show keeps its page. The page is tested too, so the index alone
  // never stops a missing page from being built.
  if (shown_ == static_cast<int>(index) && runPage_) return;
  ClearPage();
  shown_ = static_cast<int>(index);
  // Goes over all rows and not just the new one, which also takes the mark off the row chosen
  // before.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (tw::Button* b = rows_[i].Get()) {
      if (auto* image = b->gameObject().GetComponent<tw::Image>()) image->color = i == index ? kRowChosen : tw::Color::White();
    }
  }
  const RunRecord& r = runs_[index];
  tw::GameObject* pageObject = Panel(&listPage_->transform(), "Run", {kRunX, kPageY}, kRunSize);
  runPage_.Reset(pageObject);
  // The one Watch button lies over every run's page, shown while the run's replay is there.
  if (tw::Button* watch = watch_.Get()) {
    // The panel made above is a later sibling and would cover the button, so the button is moved
    // behind it in the order, which draws it on top.
    watch->transform().SetAsLastSibling();
    watch->gameObject().SetActive(ReplayFile(r).has_value());
  }
  tw::Transform* page = &pageObject->transform();
  // Positions from here on are relative to the panel's centre: y runs from 445 at the top to -445
  // at the bottom, and x from -590 to 590 inside the margins.
  const float top = kRunSize.y / 2;
  const float w = kRunSize.x - 60;

  // What the run was and how it went.
  const std::string played = Played(r.character, r.map, r.hard), tag = DailyTag(r), when = When(r);
  // The label spans x from -590 to 270, which keeps it clear of the Watch button, whose left edge
  // is at 345.
  Label(page, "Played", {-w / 2 + 430, top - 50}, {860, 60}, 42, tw::TextAnchor::MiddleLeft, tw::Color::White(), true)
      ->SetText(played);
  Label(page, "When", {-w / 2 + 430, top - 100}, {860, 40}, 28, tw::TextAnchor::MiddleLeft, kSoft)
      ->SetText(tag.empty() ? when : when + "  ·  " + tag);
  const std::string clock = Clock(r.seconds);
  const int level = r.level, kills = r.kills, gold = r.gold, bonus = r.goldWithBonus;
  Label(page, "Numbers", {0, top - 150}, {w, 44}, 26, tw::TextAnchor::MiddleLeft)
      ->SetLocalized([clock, level, kills, gold, bonus] {
        using L = tw::Localization;
        return L::Format("Runs_Numbers", {clock, L::Number(level), L::Number(kills), L::Number(gold), L::Number(bonus)});
      });
  Label(page, "Ending", {0, top - 196}, {w, 44}, 30, tw::TextAnchor::MiddleLeft, r.cleared ? kGold : kSoft, true)
      ->SetText(Ending(r));
  // A run with mods names them in one line between the weapons and the charts.
  if (!r.mods.empty()) {
    const std::string set = ShortModSet(r.mods);
    Label(page, "Mods", {0, top - 341}, {w, 30}, 20, tw::TextAnchor::MiddleLeft, kSoft)
        ->SetLocalized([set] { return tw::Localization::Format("Runs_Mods", {set}); });
  }

  // The weapons held at the end, with their damage, and the relics in two rows beside them.
  const WeaponData* catalogue = weaponData.Get();
  constexpr size_t kWeaponsShown = 7, kRelicColumns = 7;
  for (size_t i = 0; i < r.weapons.size() && i < kWeaponsShown; ++i) {
    const RunRecord::Weapon& wp = r.weapons[i];
    const auto kind = static_cast<WeaponKind>(wp.kind);
    // The seventh weapon is centred at 164 and its damage label ends at 221, just short of the
    // first relic's left edge at 228. Raising kWeaponsShown would run into the relics.
    const float x = -w / 2 + 58 + 116 * static_cast<float>(i);
    tw::GameObject* icon = tw::ui::Make("Weapon", page, {0.5f, 0.5f}, {x, top - 254}, {64, 64});
    tw::Image* image = tw::ui::AddImage(icon, catalogue != nullptr ? catalogue->GetIcon(kind, wp.ult) : nullptr);
    image->preserveAspect = true;
    image->raycastTarget = false;
    const float damage = wp.damage;
    Label(page, "Damage", {x, top - 306}, {114, 32}, 21, tw::TextAnchor::MiddleCenter, kSoft)
        ->SetLocalized([damage] { return tw::Localization::Number(static_cast<long long>(damage)); });
  }
  for (size_t i = 0; i < r.relics.size() && i < 2 * kRelicColumns; ++i) {
    // Counted back from the right margin: column 0 is at 570 - 7 * 46 = 248 and column 6 at 524.
    // The eighth relic starts the second row, 48 lower.
    const float x = w / 2 - 20 - 46 * static_cast<float>(kRelicColumns - i % kRelicColumns);
    const float y = top - 254 - 48 * static_cast<float>(i / kRelicColumns);
    tw::GameObject* icon = tw::ui::Make("Relic", page, {0.5f, 0.5f}, {x, y + 20}, {40, 40});
    tw::Image* image = tw::ui::AddImage(icon, tw::Sprites::Find(Relic::IconName(static_cast<RelicKind>(r.relics[i].kind))));
    image->preserveAspect = true;
    image->raycastTarget = false;
  }

  // The charts: level and kills side by side, the weapons' damage under them.
  const size_t minutes = Minutes(r);
  RunCharts::Layer levels{{}, RunCharts::SeriesColor(1)};
  for (size_t m = 0; m < minutes; ++m) {
    // The level at the end of each minute, with the last sample held to the end of the run: 150
    // seconds give three bars, sampled at 60, 120 and 150.
    levels.values.push_back(static_cast<float>(r.LevelAt(std::min(r.seconds, static_cast<float>(m + 1) * 60))));
  }
  RunCharts::Layer perMinute{{}, RunCharts::SeriesColor(2)};
  // This series may be shorter than `minutes`; Bars treats the missing values as zero.
  for (int k : r.killsPerMinute) perMinute.values.push_back(static_cast<float>(k));
  const float chartW = (w - 40) / 2;
  const float rowTop = top - 360;
  // The charts are 570 wide and centred at -305 and 305, so 40 stays free between them. They reach
  // from 85 down to -165.
  RunCharts::Bars(page, "LevelChart", {-w / 4 - 10, rowTop - 125}, {chartW, 250}, "Runs_ChartLevel", {levels}, minutes);
  RunCharts::Bars(page, "KillChart", {w / 4 + 10, rowTop - 125}, {chartW, 250}, "Runs_ChartKills", {perMinute}, minutes);

  // Each form's share, largest first; past the sixth they share one colour.
  std::vector<const RunRecord::Damage*> forms;
  // Pointers into the record, so that sorting by share neither copies the series nor changes the
  // stored order. They stay valid because runs_ is not touched here.
  for (const RunRecord::Damage& d : r.damage) forms.push_back(&d);
  auto total = [](const RunRecord::Damage* d) {
    float t = 0;
    for (float v : d->perMinute) t += v;
    return t;
  };
  // Stable, so forms with equal totals keep the order of the record and the colours come out the
  // same each time.
  std::stable_sort(forms.begin(), forms.end(), [&](auto* a, auto* b) { return total(a) > total(b); });
  constexpr size_t kNamed = 6;
  std::vector<RunCharts::Layer> layers;
  RunCharts::Layer others{std::vector<float>(minutes, 0), RunCharts::SeriesColor(7)};
  for (size_t i = 0; i < forms.size(); ++i) {
    if (i < kNamed) {
      // Index 7 is left out of this order because the pooled layer uses it, so no named form can
      // be mistaken for the rest.
      static constexpr size_t kOrder[kNamed] = {0, 6, 3, 4, 5, 1};
      layers.push_back({forms[i]->perMinute, RunCharts::SeriesColor(kOrder[i])});
    } else {
      // Bounded by both lengths: `others` has exactly `minutes` values, while a form's own series
      // may be shorter or longer.
      for (size_t m = 0; m < minutes && m < forms[i]->perMinute.size(); ++m) others.values[m] += forms[i]->perMinute[m];
    }
  }
  // Added last, so it lies on top of the stacks and comes seventh in the legend, after the six
  // named forms.
  if (forms.size() > kNamed) layers.push_back(others);
  const float damageTop = rowTop - 280;
  const float damageW = w - 430;
  // From -195 down to -445, which is exactly the panel's lower edge. Making the charts above it
  // taller would push this one out of the panel.
  RunCharts::Bars(page, "DamageChart", {-w / 2 + damageW / 2, damageTop - 125}, {damageW, 250}, "Runs_ChartDamage", layers,
                  minutes);
  // At least 1, so the shares below never divide by zero.
  const float all = std::max(1.0f, r.TotalDamage());
  float ly = damageTop - 24;
  for (size_t i = 0; i < layers.size(); ++i) {
    const float lx = w / 2 - 200;
    tw::GameObject* swatch = tw::ui::Make("Swatch", page, {0.5f, 0.5f}, {lx - 180, ly}, {24, 24});
    tw::ui::AddImage(swatch, nullptr, layers[i].color)->raycastTarget = false;
    float sum = 0;
    for (float v : layers[i].values) sum += v;
    // Each share is rounded by itself, so the column need not add up to 100. A layer of 250 in a
    // total of 1000 shows 25.
    const int share = static_cast<int>(std::lround(100 * sum / all));
    std::string name;
    // The pooled layer has index 6 and fails this test, so its name stays empty and the label
    // below falls back to the text for other weapons.
    if (i < kNamed && i < forms.size()) {
      name = catalogue != nullptr ? catalogue->GetNameCode(static_cast<WeaponKind>(forms[i]->kind), forms[i]->ult) : "";
    }
    Label(page, "Weapon", {lx - 40, ly}, {240, 36}, 22, tw::TextAnchor::MiddleLeft, kSoft)
        ->SetLocalized([name] { return name.empty() ? tw::Localization::Get("Runs_OtherWeapons") : tw::Localization::Get(name); });
    Label(page, "Share", {lx + 145, ly}, {90, 36}, 22, tw::TextAnchor::MiddleRight, kSoft)
        ->SetLocalized([share] { return tw::Localization::Format("Runs_Share", {tw::Localization::Number(share)}); });
    ly -= 33;
  }
  // Without damage the chart above is still drawn, with no bars, and this message takes the place
  // of the legend.
  if (layers.empty()) {
    Lines(page, "NoDamage", {w / 2 - 200, damageTop - 125}, {380, 120}, 24, kSoft)
        ->SetTerm("Runs_NoDamage");
  }
}

// Fills the records page once, when the screen starts: best times in a scrolling list on the left,
// lifetime totals and daily runs in one column on the right. The panels cover x from -930 to 170
// and from 210 to 930.
void RunsScreen::BuildRecords() {
  tw::Transform* page = &recordsPage_->transform();
  constexpr Vector2 kBestSize{1100, kPageHeight};
  constexpr float kBestX = -930 + kBestSize.x / 2;
  tw::GameObject* best = Panel(page, "Best", {kBestX, kPageY}, kBestSize);
  Label(&best->transform(), "Title", {0, kBestSize.y / 2 - 45}, {kBestSize.x - 60, 56}, 38, tw::TextAnchor::MiddleLeft,
        tw::Color::White(), true)
      ->SetTerm("Runs_BestTitle");
  tw::GameObject* view = tw::ui::Make("View", &best->transform(), {0.5f, 0.5f}, {0, -40}, {kBestSize.x - 40, kBestSize.y - 110});
  constexpr Vector2 kBestRow{1040, 60};
  tw::GameObject* content = ScrollList(view, kBestRow, 6);
  const std::vector<RunHistory::Best> bests = RunHistory::BestTimes();
  if (bests.empty()) {
    Lines(&best->transform(), "Empty", {0, 0}, {kBestSize.x - 80, 200}, 32, kSoft)
        ->SetTerm("Runs_None");
  }
  for (const RunHistory::Best& b : bests) {
    tw::GameObject* row = tw::ui::Make("Best_" + b.character + "_" + b.map + (b.hard ? "_Hard" : ""), &content->transform(),
                                       {0.5f, 0.5f}, {0, 0}, kBestRow);
    tw::ui::AddImage(row, nullptr, {1, 1, 1, 0.06f});
    // A Selectable without a click action: the row can take the focus, but pressing it does
    // nothing.
    row->AddComponent<tw::Selectable>();
    const std::string played = Played(b.character, b.map, b.hard);
    Label(&row->transform(), "Played", {-kBestRow.x / 2 + 255, 0}, {470, 50}, 26, tw::TextAnchor::MiddleLeft)->SetText(played);
    const std::string clock = Clock(b.seconds);
    const bool cleared = b.cleared;
    const int level = b.level, runs = b.runs;
    Label(&row->transform(), "Result", {kBestRow.x / 2 - 285, 0}, {530, 50}, 26, tw::TextAnchor::MiddleRight,
          cleared ? kGold : kSoft)
        ->SetLocalized([clock, cleared, level, runs] {
          using L = tw::Localization;
          return L::Format(cleared ? "Runs_BestCleared" : "Runs_Best", {clock, L::Number(level), L::Number(runs)});
        });
  }

  constexpr Vector2 kLifeSize{720, kPageHeight};
  constexpr float kLifeX = 930 - kLifeSize.x / 2;
  tw::GameObject* life = Panel(page, "Lifetime", {kLifeX, kPageY}, kLifeSize);
  tw::Transform* lt = &life->transform();
  float y = kLifeSize.y / 2 - 45;
  Label(lt, "Title", {0, y}, {kLifeSize.x - 60, 56}, 38, tw::TextAnchor::MiddleLeft, tw::Color::White(), true)
      ->SetTerm("Runs_LifetimeTitle");
  const RunHistory::Lifetime total = RunHistory::Totals();
  // Steps `y` down before placing a line, so the calls below appear in the order they are made and
  // the daily section goes on from where the last one ended.
  auto line = [&](const char* term, std::string value) {
    y -= 54;
    Label(lt, term, {-110, y}, {440, 48}, 28, tw::TextAnchor::MiddleLeft, kSoft)->SetTerm(term);
    Label(lt, std::string(term) + "Value", {225, y}, {210, 48}, 28, tw::TextAnchor::MiddleRight)->SetText(value);
  };
  using L = tw::Localization;
  line("Runs_LifeRuns", L::Number(total.runs));
  line("Runs_LifeCleared", L::Number(total.cleared));
  const long long played = static_cast<long long>(total.seconds);
  // Hours and minutes, with the remaining seconds dropped and a zero before a single digit: 7500
  // seconds show as 2:05.
  line("Runs_LifeTime", L::Number(played / 3600) + ":" + (played / 60 % 60 < 10 ? "0" : "") + std::to_string(played / 60 % 60));
  line("Runs_LifeKills", L::Number(total.kills));
  line("Runs_LifeGold", L::Number(total.gold));
  line("Runs_LifeBestLevel", L::Number(total.bestLevel));
  line("Runs_LifeLongest", Clock(total.longest));

  // The daily runs: today's, and the last days played.
  y -= 80;
  Label(lt, "DailyTitle", {0, y}, {kLifeSize.x - 60, 56}, 38, tw::TextAnchor::MiddleLeft, tw::Color::White(), true)
      ->SetTerm("Runs_DailyTitle");
  // Four days fit the panel: title and totals end at y 22, the daily title is at -58, and a fourth
  // day would be at -274, above the lower edge at -445.
  const std::vector<RunHistory::Day> days = RunHistory::DailyDays(4);
  if (days.empty()) {
    y -= 54;
    Label(lt, "DailyNone", {0, y}, {kLifeSize.x - 60, 48}, 28, tw::TextAnchor::MiddleLeft, kSoft)->SetTerm("Runs_DailyNone");
  }
  for (const RunHistory::Day& d : days) {
    y -= 54;
    // A day on which no run counted shows a dash here and still has its best time and number of
    // attempts.
    const std::string counted = d.counted ? Clock(d.counted->seconds) : std::string("–");
    const std::string bestClock = Clock(d.best.seconds);
    const int attempts = d.attempts;
    Label(lt, "Day", {-220, y}, {220, 48}, 28, tw::TextAnchor::MiddleLeft, kSoft)->SetText(d.date);
    Label(lt, "DayResult", {130, y}, {420, 48}, 25, tw::TextAnchor::MiddleRight)
        ->SetLocalized([counted, bestClock, attempts] {
          return tw::Localization::Format("Runs_DailyDay", {counted, bestClock, tw::Localization::Number(attempts)});
        });
  }
}

// Switches the pages, marks the active tab and puts the selection on something visible, so keys
// keep working after the other page is hidden. Start calls it to bring up the list for the first
// time.
void RunsScreen::ShowRecords(bool records) {
  if (listPage_) listPage_->SetActive(!records);
  if (recordsPage_) recordsPage_->SetActive(records);
  for (auto [tab, on] : {std::pair{listTab_.Get(), !records}, std::pair{recordsTab_.Get(), records}}) {
    if (tab == nullptr) continue;
    if (auto* image = tab->gameObject().GetComponent<tw::Image>()) image->color = on ? tw::Color::White() : kTabOff;
  }
  if (!records && !runs_.empty()) {
    // Coming back from the records keeps the run chosen before; a negative shown_ means none yet
    // and opens the first. ShowRun sets shown_ to a valid index, which the next line depends on.
    ShowRun(shown_ >= 0 ? static_cast<size_t>(shown_) : 0);
    if (tw::Button* b = rows_[static_cast<size_t>(shown_)].Get()) b->Select();
  } else if (tw::Button* b = (records ? recordsTab_ : back_).Get()) {
    // On the records page its tab is selected; with an empty list there is no row to select, so
    // Back is.
    b->Select();
  }
}

void RunsScreen::Update() {
  if (tw::Input::BackPressed()) BackPressed();
}

// Finds the text for a replay that Watch has just turned down by reading the file again and
// comparing its mods with the active ones. A file that cannot be read, or one whose mods match,
// gets the general refusal, since mods are then not the known reason.
std::string RunsScreen::WatchRefusal(const std::filesystem::path& file) {
  using L = tw::Localization;
  Replay replay;
  std::string error;
  if (!Replays::Read(file, replay, error)) return L::Get("Runs_WatchRefused");
  // Another set of mods is the one refusal a player can put right here: it says what to change.
  const Replays::ModDifference d = Replays::CompareMods(replay.mods, mods::Mods::Active());
  using Kind = Replays::ModDifference::Kind;
  switch (d.kind) {
    case Kind::Same: break;
    case Kind::MadeWithout: return L::Format("Runs_WatchRefusedNoMods", {d.now});
    case Kind::NoneNow: return L::Format("Runs_WatchRefusedMods", {d.then, L::Get("Runs_NoMods")});
    case Kind::Changed: return L::Format("Runs_WatchRefusedModChanged", {d.changed});
    case Kind::OtherSet: return L::Format("Runs_WatchRefusedMods", {d.then, d.now});
  }
  return L::Get("Runs_WatchRefused");
}

void RunsScreen::WatchPressed() {
  // A negative shown_ means no run is chosen and must not be used as an index.
  if (shown_ < 0 || leaving_) return;
  const std::optional<std::filesystem::path> file = ReplayFile(runs_[static_cast<size_t>(shown_)]);
  if (!file) return;
  AudioClips::PlayCurrent("Click");
  std::string error;
  // Back here when the replay ends; a file that cannot be played says why and changes nothing.
  if (!Replays::Watch(*file, error, "RunsScene")) {
    // The log gets the error as Watch reports it, the player a localized message that can say
    // which mods to change.
    tw::LogError(error);
    tw::ShowToast(WatchRefusal(*file), 6);
    return;
  }
  // Set only once the replay has been accepted, so after a refusal the screen still reacts to its
  // buttons.
  leaving_ = true;
}

void RunsScreen::BackPressed() {
  if (leaving_) return;
  // Set before the delayed load, so a second press within the 0.15 seconds can neither schedule
  // another load nor start a replay.
  leaving_ = true;
  AudioClips::PlayCurrent("Click");
  Invoke(&RunsScreen::MainMenuScene, 0.15f);
}

void RunsScreen::MainMenuScene() { tw::SceneManager::LoadScene("MainMenuScene"); }
