/*
 * Builds the mod list once from the start-up report, then changes only texts and colours as mods
 * are switched. Start runs Build, which makes one card per mod followed by its lines for
 * additions, replacements and refusals, and then picks the first focus. Cards and lines are linked
 * through Chain as they are made, so the order of creation is also the order of Up and Down. A
 * press goes to Toggle, which stores the choice in Mods and has ShowCard and ShowWhen read it
 * back. Each card keeps the state from start-up, and the difference from the stored choice decides
 * what it shows.
 */
#include "game/screens/ModsSceneManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Localization.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuild.h"
#include "game/audio/AudioClips.h"
#include "game/menus/TextRoom.h"
#include "game/mods/Mods.h"
#include "game/screens/ModsListStep.h"

namespace room = menu::text_room;
using tw::Localization;

namespace {

// The list's rows span the scroll view (60 units in from each side of the narrowest canvas, as
// the scene's template places it) inside its content's padding of 20.
constexpr float kRowWidth = tw::Canvas::kWidth - 2 * 60 - 2 * 20;
// A card keeps the on/off button in its top-right corner, beside its texts.
constexpr float kCardInset = 28;
// Also the right inset of a card's texts, so that they wrap before they reach the button.
constexpr float kButtonRoom = 330;
constexpr tw::Vector2 kButtonSize{260, 84};
constexpr float kCardPad = 20;
constexpr float kCardGap = 6;
// The button with its padding needs 20 + 84 + 20 = 124, so a card with short texts still encloses
// it.
constexpr float kMinCardHeight = 170;
constexpr float kLineInset = 24;
constexpr float kLinePad = 10;

constexpr float kNameFont = 38;
constexpr float kByFont = 26;
constexpr float kDescriptionFont = 28;
constexpr float kStatusFont = 28;
constexpr float kLineFont = 26;

// Longest texts taken from a mod, in letters: a name, a byline, a description, a report line.
constexpr size_t kMaxName = 80;
constexpr size_t kMaxBy = 200;
constexpr size_t kMaxDescription = 300;
constexpr size_t kMaxLine = 600;

constexpr tw::Color kInk{1.0f, 0.953f, 0.816f, 1};       // #fff3d0
constexpr tw::Color kSoft{0.812f, 0.824f, 0.902f, 1};    // #cfd2e6
constexpr tw::Color kGold{1.0f, 0.878f, 0.541f, 1};      // #ffe08a
constexpr tw::Color kOn{0.659f, 0.922f, 0.659f, 1};      // #a8eba8
constexpr tw::Color kRefused{1.0f, 0.698f, 0.627f, 1};   // #ffb2a0
constexpr tw::Color kCardTint{1, 1, 1, 1};
constexpr tw::Color kLineTint{0.27f, 0.25f, 0.40f, 0.55f};

// A text laid from the top of its parent, `top` units down, `height` high, inset at both sides.
tw::Text* Band(const std::string& name, tw::Transform* parent, float top, float height, float left, float right,
               const std::string& text, float font, bool bold, tw::Color color) {
  // The anchors given here are replaced below by ones that span the parent's top edge. Offsets
  // count upwards, hence the minus signs: top 20 and height 40 give a lower edge at -60 and an
  // upper edge at -20.
  tw::GameObject* o = tw::ui::Make(name, parent, {0, 1}, {0, 0}, {0, 0});
  auto* rt = o->GetComponent<tw::RectTransform>();
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->SetOffsetMin({left, -(top + height)});
  rt->SetOffsetMax({-right, -top});
  tw::Text* t = tw::ui::AddText(o, text, font, tw::TextAnchor::UpperLeft, color, bold);
  t->wrap = true;
  // Nothing of a mod is ever read as markup.
  t->richText = false;
  return t;
}

// Sort key for ChangeList, lowest first. A kind without a case gets 9 and so lands after the
// listed ones; a new kind needs a case here to be placed elsewhere.
int Rank(mods::ModChange::Kind kind) {
  using Kind = mods::ModChange::Kind;
  switch (kind) {
    case Kind::Hero: return 0;
    case Kind::Map: return 1;
    case Kind::Language: return 2;
    case Kind::Text: return 3;
    case Kind::Template: return 4;
    case Kind::Table: return 5;
    case Kind::Row: return 6;
    case Kind::SpritePage: return 7;
    case Kind::Sprite: return 8;
  }
  return 9;
}

// "Heroes: Ranger · Texts (14): A, B, … and 8 more": one kind after another, each name in the
// order the mod gives them.
std::string ChangeList(const std::vector<mods::ModChange>& changes, bool replaces) {
  // Groups stay in the order their kinds are first met until the sort. They hold pointers to the
  // names in `changes`, which outlives them because only the finished string is returned.
  std::vector<std::pair<mods::ModChange::Kind, std::vector<const std::string*>>> kinds;
  for (const mods::ModChange& c : changes) {
    if (c.replaces != replaces) continue;
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == c.kind; });
    if (it == kinds.end()) {
      kinds.push_back({c.kind, {}});
      // push_back may move the vector's storage, so the iterator is taken afresh before it is
      // used.
      it = kinds.end() - 1;
    }
    it->second.push_back(&c.name);
  }
  // What a player looks for first: heroes and maps, then languages and texts, then the parts.
  std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return Rank(a.first) < Rank(b.first); });
  std::string out;
  for (const auto& [kind, names] : kinds) {
    if (!out.empty()) out += " \u00b7 ";
    out += Localization::Get(ModsSceneManager::KindTerm(kind));
    // A single name goes without a count, as in "Heroes: Ranger".
    if (names.size() > 1) out += " (" + Localization::Number(static_cast<long long>(names.size())) + ")";
    out += ": ";
    for (size_t i = 0; i < names.size() && i < ModsSceneManager::kMaxNamesPerKind; ++i) {
      if (i > 0) out += ", ";
      out += *names[i];
    }
    // With 14 names the loop above writes 6 and this adds the remaining 14 - 6 = 8 as a number.
    // Exactly 6 names get no such ending.
    if (names.size() > ModsSceneManager::kMaxNamesPerKind) {
      out += " " + Localization::Format("Mods_AndMore", {Localization::Number(static_cast<long long>(
                                                            names.size() - ModsSceneManager::kMaxNamesPerKind))});
    }
  }
  return out;
}

// "data/Stage9.csv, row 12, column Time: not a number"; the reason alone for the mod as a whole.
std::string RefusalLine(const mods::ModRefusal& r) {
  // File and position are each optional, and the comma is added only when both are there. With
  // neither, the colon is dropped too and the reason stands alone.
  std::string place = r.file;
  if (!r.where.empty()) place += (place.empty() ? "" : ", ") + r.where;
  return Localization::Format(r.wholeMod ? "Mods_RefusedWhole" : "Mods_Refused", {place.empty() ? r.reason : place + ": " + r.reason});
}

// Author and game versions are left out when the mod gives none. The folder is added in every
// case, so the line is not empty and AddCard can lay it out without a check.
std::string ByLine(const mods::ModInfo& mod) {
  std::vector<std::string> parts;
  if (!mod.author.empty()) parts.push_back(Localization::Format("Mods_By", {mod.author}));
  if (!mod.gameVersions.empty()) {
    std::string versions;
    for (const std::string& v : mod.gameVersions) versions += (versions.empty() ? "" : ", ") + v;
    parts.push_back(Localization::Format("Mods_MadeFor", {versions}));
  }
  parts.push_back(Localization::Format("Mods_Folder", {mod.id}));
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " \u00b7 ") + p;
  return out;
}

// The order of the tests matters: a mod skipped whole is also not loaded, and would otherwise read
// as "Nothing". That last term is left for a mod that was on and did not load, yet has no refusal
// of the whole mod.
std::string StatusBase(bool onAtStart, bool loaded, bool skippedWhole) {
  if (skippedWhole) return Localization::Get("Mods_StatusSkipped");
  if (!onAtStart) return Localization::Get("Mods_StatusOff");
  return Localization::Get(loaded ? "Mods_StatusOn" : "Mods_StatusNothing");
}

// The note about the restart appears only while the choice differs from the state at start-up, so
// a second press that restores the choice removes it again.
std::string StatusWith(const std::string& base, bool onAtStart, bool pendingOn) {
  if (pendingOn == onAtStart) return base;
  return base + " \u00b7 " + Localization::Get(pendingOn ? "Mods_OnAfterRestart" : "Mods_OffAfterRestart");
}

}  // namespace

// Spaces become underscores, so the kind name "sprite page" gives "Mods_Kind_sprite_page".
// Renaming a kind therefore changes the term that the language tables must hold.
std::string ModsSceneManager::KindTerm(mods::ModChange::Kind kind) {
  std::string term = "Mods_Kind_";
  for (const char c : mods::ModChange::KindName(kind)) term.push_back(c == ' ' ? '_' : c);
  return term;
}

// Build has to come first, because the focus is taken from the cards it makes.
void ModsSceneManager::Start() {
  Build();
  ShowWhen();
  if (tw::Text* t = rulesText.Get()) t->SetTerm(mods::Mods::RunCountsForAchievements() ? "Mods_RulesNone" : "Mods_RulesModded");
  // The first mod's button takes the focus; with no mod, the way back.
  tw::Button* first = nullptr;
  if (!cards_.empty()) first = cards_.front().button.Get();
  if (first == nullptr) first = backButton.Get();
  if (first != nullptr) first->Select();
}

void ModsSceneManager::Build() {
  // The one check of `content` for the whole build: AddCard, AddLine and AddNothingFound use it
  // without testing, so they must be called only from here on.
  tw::Transform* parent = content ? &content->transform() : nullptr;
  if (parent == nullptr) return;
  const mods::ModReport& report = mods::Mods::Report();
  cards_.reserve(report.mods.size());
  if (report.mods.empty()) AddNothingFound(kRowWidth);
  for (const mods::ModInfo& mod : report.mods) {
    AddCard(mod, kRowWidth);
    const std::string adds = ChangeList(mod.changes, false);
    const std::string replaces = ChangeList(mod.changes, true);
    if (!adds.empty()) AddLine("Adds_" + mod.id, Localization::Format("Mods_Adds", {adds}), kRowWidth, kSoft);
    if (!replaces.empty()) AddLine("Replaces_" + mod.id, Localization::Format("Mods_Replaces", {replaces}), kRowWidth, kSoft);
    // Said only of a loaded mod, since for one that is off or was refused the empty lists do not
    // mean that it changes nothing.
    if (mod.loaded && adds.empty() && replaces.empty()) AddLine("Changes_" + mod.id, Localization::Get("Mods_NoChanges"), kRowWidth, kSoft);
    size_t shown = 0;
    for (const mods::ModRefusal& r : mod.refusals) {
      // With 45 refusals, 40 get a line of their own and `shown` stops at 40, so the closing line
      // counts 45 - 40 = 5.
      if (shown == kMaxRefusalRows) break;
      AddLine("Refusal_" + mod.id + "_" + std::to_string(shown), RefusalLine(r), kRowWidth, kRefused);
      ++shown;
    }
    if (mod.refusals.size() > shown) {
      AddLine("Refusal_" + mod.id + "_More",
              Localization::Format("Mods_MoreRefusals", {Localization::Number(static_cast<long long>(mod.refusals.size() - shown))}),
              kRowWidth, kRefused);
    }
  }
}

// Every text is fitted and measured before any object is made, because the card's height is passed
// in at its creation. The heights must use the same font, weight and width as the bands below, or
// texts would overlap or be cut.
void ModsSceneManager::AddCard(const mods::ModInfo& mod, float width) {
  const float textWidth = width - kCardInset - kButtonRoom;
  // A mod without a name goes by its id, and the version follows only if there is one.
  const std::string title = room::Fit((mod.name.empty() ? mod.id : mod.name) + (mod.version.empty() ? "" : "  " + mod.version),
                                      kNameFont, true, textWidth, kMaxName);
  const std::string by = room::Fit(ByLine(mod), kByFont, false, textWidth, kMaxBy);
  const std::string description = room::Fit(mod.description, kDescriptionFont, false, textWidth, kMaxDescription);

  Card card;
  card.id = mod.id;
  card.onAtStart = mod.on;
  card.loaded = mod.loaded;
  // A mod that was off at start-up does not count as skipped, whatever its refusals say, so its
  // status stays "Off".
  card.skippedWhole = mod.on && !mod.loaded &&
                      std::any_of(mod.refusals.begin(), mod.refusals.end(), [](const mods::ModRefusal& r) { return r.wholeMod; });
  // The status line has room for what a press could make it say.
  const std::string base = StatusBase(card.onAtStart, card.loaded, card.skippedWhole);
  // Passing the opposite of `onAtStart` as the choice forces the restart note into the measured
  // text. The card is not laid out again on a press, so the taller of both versions is reserved
  // now.
  const float statusHeight = std::max(room::HeightFor(StatusWith(base, card.onAtStart, !card.onAtStart), kStatusFont, true, textWidth),
                                      room::HeightFor(base, kStatusFont, true, textWidth));

  const float titleHeight = room::HeightFor(title, kNameFont, true, textWidth);
  const float byHeight = room::HeightFor(by, kByFont, false, textWidth);
  const float descriptionHeight = description.empty() ? 0 : room::HeightFor(description, kDescriptionFont, false, textWidth);
  // This sum must match the steps of `y` below. Without a description both its height and its gap
  // drop out, leaving 20 + title + 6 + byline + 6 + status + 20.
  const float height = std::max(kMinCardHeight, kCardPad + titleHeight + kCardGap + byHeight + kCardGap + descriptionHeight +
                                                    (description.empty() ? 0 : kCardGap) + statusHeight + kCardPad);

  tw::GameObject* o = tw::ui::Make("Mod_" + mod.id, &content->transform(), {0.5f, 1}, {0, 0}, {width, height});
  tw::ui::AddImage(o, tw::Sprites::Find("UI/Tooltip"), kCardTint)->raycastTarget = true;
  tw::Transform* at = &o->transform();
  float y = kCardPad;
  Band("Name", at, y, titleHeight, kCardInset, kButtonRoom, title, kNameFont, true, kInk);
  y += titleHeight + kCardGap;
  Band("By", at, y, byHeight, kCardInset, kButtonRoom, by, kByFont, false, kSoft);
  y += byHeight + kCardGap;
  if (!description.empty()) {
    Band("Description", at, y, descriptionHeight, kCardInset, kButtonRoom, description, kDescriptionFont, false, kSoft);
    y += descriptionHeight + kCardGap;
  }
  // Made empty, as ShowCard fills in the text and colour at the end.
  card.status.Reset(Band("Status", at, y, statusHeight, kCardInset, kButtonRoom, "", kStatusFont, true, kSoft));

  // Placed from the card's top-right corner: x is -(330 - 260) / 2 - 260 / 2 = -165, the middle of
  // the strip kept for the button, and y is -20 - 84 / 2 = -62.
  tw::GameObject* button = tw::ui::Make("Toggle_" + mod.id, at, {1, 1},
                                        {-(kButtonRoom - kButtonSize.x) / 2 - kButtonSize.x / 2, -kCardPad - kButtonSize.y / 2},
                                        kButtonSize);
  tw::ui::AddImage(button, tw::Sprites::Find("UI/Button"));
  auto* b = button->AddComponent<ModsListStep>();
  // Chained before Build adds the mod's lines, so that Down leads from the button to the first of
  // them.
  Chain(b);
  b->pressedSprite = tw::Sprites::Find("UI/ButtonPressed");
  tw::Text* label = tw::ui::AddText(tw::ui::Stretch("Text", &button->transform()), "", 40, tw::TextAnchor::MiddleCenter,
                                    tw::ui::kButtonInk, true);
  card.button.Reset(b);
  card.buttonLabel.Reset(label);
  const std::string id = mod.id;
  // Captures its own copy of the id and looks the card up on each press, so it does not depend on
  // where `cards_` keeps its elements.
  b->onClick.AddListener([this, id] {
    AudioClips::PlayCurrent("Click");
    Toggle(id);
  });
  cards_.push_back(std::move(card));
  // `card` has been moved from by now, so the stored element is the one to show.
  ShowCard(cards_.back());
}

// Shortens the text to at most kMaxLine letters, then makes the row as high as the wrapped result
// plus 10 units above and below. The calls must come in reading order, since each one extends the
// focus chain.
void ModsSceneManager::AddLine(const std::string& name, const std::string& text, float width, tw::Color color) {
  const float textWidth = width - 2 * kLineInset;
  const std::string shown = room::Fit(text, kLineFont, false, textWidth, kMaxLine);
  const float textHeight = room::HeightFor(shown, kLineFont, false, textWidth);
  tw::GameObject* o = tw::ui::Make(name, &content->transform(), {0.5f, 1}, {0, 0}, {width, textHeight + 2 * kLinePad});
  // The line takes the focus, so keys and the pad walk the report and the list follows; a drag
  // from it still scrolls.
  tw::ui::AddImage(o, nullptr, kLineTint)->raycastTarget = true;
  Chain(o->AddComponent<ModsListStep>());
  Band("Text", &o->transform(), kLinePad, textHeight, kLineInset, kLineInset, shown, kLineFont, false, color);
}

// Links both ways and then remembers the new step as the last. The first step has no `previous`
// and the last no `next`, which is what lets OnNavigate give the focus back at the ends.
void ModsSceneManager::Chain(ModsListStep* step) {
  if (ModsListStep* before = last_.Get()) {
    before->next.Reset(step);
    step->previous.Reset(before);
  }
  last_.Reset(step);
}

// This row is not chained and adds no card, so Start finds no first button and focuses the back
// button. The height has 4 * 10 units to spare, 20 above the text and 20 below.
void ModsSceneManager::AddNothingFound(float width) {
  const std::string text = Localization::Get("Mods_NoneFound");
  const float textWidth = width - 2 * kLineInset;
  const float textHeight = room::HeightFor(text, kDescriptionFont, false, textWidth);
  tw::GameObject* o = tw::ui::Make("NoMods", &content->transform(), {0.5f, 1}, {0, 0}, {width, textHeight + 4 * kLinePad});
  Band("Text", &o->transform(), 2 * kLinePad, textHeight, kLineInset, kLineInset, text, kDescriptionFont, false, kSoft);
}

// Called when the card is made and after each toggle. The status joins the state from start-up
// with the stored choice, while the button's label shows the choice alone.
void ModsSceneManager::ShowCard(const Card& card) {
  const bool pending = mods::Mods::PendingOn(card.id);
  if (tw::Text* t = card.status.Get()) {
    t->SetText(StatusWith(StatusBase(card.onAtStart, card.loaded, card.skippedWhole), card.onAtStart, pending));
    // The first match wins: a choice waiting for a restart outranks a refusal, and that outranks
    // "on". A mod that is off, or on with nothing loaded, gets the soft colour.
    t->color = pending != card.onAtStart ? kGold : card.skippedWhole ? kRefused : card.onAtStart && card.loaded ? kOn : kSoft;
  }
  if (tw::Text* t = card.buttonLabel.Get()) t->SetText(Localization::Get(pending ? "Mods_On" : "Mods_Off"));
}

void ModsSceneManager::ShowWhen() {
  tw::Text* t = whenText.Get();
  if (t == nullptr) return;
  // Covers the mods as a whole, so one card switched back does not clear the notice while another
  // still differs.
  const bool due = mods::Mods::RestartPending();
  t->SetTerm(due ? "Mods_RestartPending" : "Mods_TakesEffect");
  t->color = due ? kGold : kSoft;
}

// Flips the stored choice, not the state at start-up, so repeated presses alternate. An unknown id
// returns before anything is stored.
bool ModsSceneManager::Toggle(const std::string& id) {
  auto it = std::find_if(cards_.begin(), cards_.end(), [&](const Card& c) { return c.id == id; });
  if (it == cards_.end()) return false;
  mods::Mods::SetOn(id, !mods::Mods::PendingOn(id));
  ShowCard(*it);
  ShowWhen();
  return true;
}
