/*
 * Holds the run at time scale 0 while it is open, shows the build as it stands, then either lets
 * the run fade back in or leaves for the main menu. Prepare does the one-time binding; Open resets
 * what the last closing changed and has ShowBuild compose three texts in member strings that are
 * used again at each opening. Update turns the back and pause keys into the same calls the buttons
 * make. Once closing_ is set the button handlers do nothing until Open clears it, and two stored
 * frame numbers keep one key press from acting twice.
 */
#include "game/profile/RunTape.h"
#include "game/panels/PauseMenu.h"

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/panels/PanelRun.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/relics/Relic.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"

namespace {

void Click() {
  if (PanelRun* run = PanelRun::Current()) run->PlaySound("Click");
}

tw::Button* ButtonOf(const tw::Ref<tw::GameObject>& o) { return o ? o->GetComponent<tw::Button>() : nullptr; }

void Label(const tw::Ref<tw::GameObject>& button, const char* term) {
  if (tw::Button* b = ButtonOf(button)) {
    if (tw::Text* t = b->gameObject().GetComponentInChildren<tw::Text>()) t->SetTerm(term);
  }
}

constexpr int kKinds = static_cast<int>(WeaponKind::FairyExplosion) + 1;
/// Room for the longest build a run can show: five weapons, thirteen relics, the sheet.
constexpr size_t kTextRoom = 2048;

/// One value of the sheet on its own line: the term with the number written into `scratch`.
void SheetLine(std::string& out, std::string& scratch, const char* term, double value, int places) {
  scratch.clear();
  tw::Localization::AppendDecimal(scratch, value, places);
  if (!out.empty()) out.push_back('\n');
  tw::Localization::AppendFormatted(out, term, {scratch});
}

}  // namespace

void PauseMenu::Prepare() {
  // Prepare is reached from Start, from each Open and from the run; a second pass would add the
  // listeners again, and one press would then call its handler twice.
  if (prepared_) return;
  prepared_ = true;
  // Read before the first fade has touched the image; taken later, it could keep a half-faded
  // colour for Open to bring back.
  if (const tw::Image* back = gameObject().GetComponent<tw::Image>()) backColor_ = back->color;
  if (tw::Text* t = titleText.Get()) t->SetTerm("RunEnd_Pause");
  Label(resumeButton, "RunEnd_Resume");
  Label(quitButton, "RunEnd_Quit");
  Label(confirmQuitButton, "Pause_QuitConfirm");
  Label(keepPlayingButton, "Pause_QuitCancel");
  if (tw::Button* b = ButtonOf(resumeButton)) b->onClick.AddListener([this] { ResumePressed(); });
  if (tw::Button* b = ButtonOf(quitButton)) b->onClick.AddListener([this] { QuitPressed(); });
  if (tw::Button* b = ButtonOf(confirmQuitButton)) b->onClick.AddListener([this] { QuitConfirmed(); });
  if (tw::Button* b = ButtonOf(keepPlayingButton)) b->onClick.AddListener([this] { QuitCancelled(); });
  for (std::string* s : {&weapons_, &relics_, &stats_}) s->reserve(kTextRoom);
  scratch_.reserve(256);
  LookUpNames();
  for (const tw::Ref<tw::Text>& t : {weaponsText, relicsText, statsText}) {
    if (tw::Text* text = t.Get()) text->text.reserve(kTextRoom);
  }
}

void PauseMenu::LookUpNames() {
  const WeaponData* catalogue = WeaponData::instance();
  // Leaves before the language is noted, so without a catalogue the names stay as they were and
  // ShowBuild tries again at the next opening.
  if (catalogue == nullptr) return;
  namesLanguage_ = tw::Localization::Language();
  // Two places for each kind, normal at 2k and evolved at 2k + 1: kind 3 has its names at 6 and 7.
  weaponNames_.assign(2 * kKinds, {});
  for (int k = 0; k < kKinds; ++k) {
    for (const bool ult : {false, true})
      weaponNames_[static_cast<size_t>(2 * k + (ult ? 1 : 0))] = catalogue->GetName(static_cast<WeaponKind>(k), ult);
  }
}

void PauseMenu::Start() {
  Prepare();
  // A kept menu has been opened by the run as it was switched on.
  if (!open_) Open();
}

void PauseMenu::Open() {
  Prepare();
  // What the last closing left behind: its fade, its pending switch-off, the hidden buttons.
  tw::Tweens::KillAll(&gameObject());
  // A switch-off still waiting from a fade cut short would otherwise close the menu just opened
  // and set the time scale back to 1.
  CancelInvoke(&PauseMenu::DeactivateThis);
  open_ = true;
  closing_ = false;
  if (tw::Image* back = gameObject().GetComponent<tw::Image>()) back->color = backColor_;
  if (tw::GameObject* c = child.Get()) c->SetActive(true);
  if (tw::GameObject* q = quitConfirm.Get()) q->SetActive(false);
  tw::Time::timeScale = 0;
  startFrame_ = tw::Time::frameCount;
  ShowBuild();
  if (tw::Button* b = ButtonOf(resumeButton)) b->Select();
}

void PauseMenu::ShowBuild() {
  PanelRun* run = PanelRun::Current();
  if (namesLanguage_ != tw::Localization::Language() || weaponNames_.empty()) LookUpNames();

  weapons_.clear();
  const Player* player = run != nullptr ? run->PlayerOfRun() : nullptr;
  if (player != nullptr) {
    for (const tw::Ref<tw::GameObject>& o : player->weapons) {
      const Weapon* w = o && !o->destroying() ? o->GetComponent<Weapon>() : nullptr;
      const int k = w != nullptr ? static_cast<int>(w->kind) : -1;
      // The poison's lent weapon keeps no damage record and is no part of the build.
      if (k < 0 || k >= kKinds || weaponNames_.size() < static_cast<size_t>(2 * kKinds)) continue;
      // Level and damage share one string, cut at the length noted between them: level 3 and
      // damage 45 give "345", cut at 1 into "3" and "45".
      scratch_.clear();
      tw::Localization::AppendNumber(scratch_, w->level);
      const size_t level = scratch_.size();
      tw::Localization::AppendNumber(scratch_, static_cast<long long>(DataManager::Instance().GetDeal(w->kind, w->upgraded)));
      // Viewed once both numbers are in, since an append that makes the string grow would leave an
      // earlier view pointing at old memory.
      const std::string_view pieces(scratch_);
      if (!weapons_.empty()) weapons_.push_back('\n');
      tw::Localization::AppendFormatted(weapons_, "Pause_WeaponLine",
                                        {weaponNames_[static_cast<size_t>(2 * k + (w->upgraded ? 1 : 0))],
                                         pieces.substr(0, level), pieces.substr(level)});
    }
  }

  relics_.clear();
  if (run != nullptr) {
    // The first owned object of a kind counts its takes: one line per kind.
    for (const tw::Ref<Relic>& r : run->OwnedRelics()) {
      if (!r || r->kind == RelicKind::Nothing) continue;
      bool first = true;
      // Walks the owned relics up to this very object; an equal kind met on the way means its line
      // is written already. With two takes of one kind, the second finds the first and is skipped.
      for (const tw::Ref<Relic>& o : run->OwnedRelics()) {
        if (o.Get() == r.Get()) break;
        if (o && o->kind == r->kind) first = false;
      }
      if (!first) continue;
      if (!relics_.empty()) relics_.push_back('\n');
      // Name, level and effect go into one string, with the ends of the first two noted: a name of
      // 5 bytes and level 2 give ends 5 and 6, so the level is the one byte from 5.
      scratch_.clear();
      r->AppendName(scratch_);
      const size_t name = scratch_.size();
      tw::Localization::AppendNumber(scratch_, r->level);
      const size_t level = scratch_.size();
      r->AppendEffect(scratch_);
      const std::string_view pieces(scratch_);
      tw::Localization::AppendFormatted(relics_, "Pause_RelicLine",
                                        {pieces.substr(0, name), pieces.substr(name, level - name), pieces.substr(level)});
    }
  }
  if (relics_.empty()) tw::Localization::AppendText(relics_, "Pause_NoRelics");

  stats_.clear();
  AppendSheet(PanelRun::Sheet(), stats_, scratch_);

  if (tw::Text* t = weaponsText.Get()) t->SetText(weapons_);
  if (tw::Text* t = relicsText.Get()) t->SetText(relics_);
  if (tw::Text* t = statsText.Get()) t->SetText(stats_);
}

void PauseMenu::AppendSheet(const RunSheet& sheet, std::string& out, std::string& scratch) {
  SheetLine(out, scratch, "Pause_StatDamage", sheet.damageAdjust, 2);
  SheetLine(out, scratch, "Pause_StatCool", sheet.coolAdjust, 2);
  SheetLine(out, scratch, "Pause_StatArea", sheet.projectileSize, 2);
  SheetLine(out, scratch, "Pause_StatSpeed", sheet.speed, 2);
  // Armour takes a flat share off every blow; damage taken is the factor relics lower.
  scratch.clear();
  tw::Localization::AppendNumber(scratch, sheet.playerArmor);
  const size_t armour = scratch.size();
  tw::Localization::AppendDecimal(scratch, sheet.damageGot, 2);
  const std::string_view pieces(scratch);
  out.push_back('\n');
  tw::Localization::AppendFormatted(out, "Pause_StatArmour", {pieces.substr(0, armour), pieces.substr(armour)});
  SheetLine(out, scratch, "Pause_StatRegen", sheet.heal, 2);
  SheetLine(out, scratch, "Pause_StatLuck", sheet.luck, 2);
  SheetLine(out, scratch, "Pause_StatGold", sheet.goldAdjust, 2);
}

// The question's own active state is the record, with no flag beside it; a menu without the object
// is not asking, so the back key resumes.
bool PauseMenu::asking() const {
  const tw::GameObject* q = quitConfirm.Get();
  return q != nullptr && q->activeSelf();
}

void PauseMenu::Update() {
  const bool key = tw::Input::BackPressed() || tw::Input::PausePressed();
  if (tw::Time::frameCount == startFrame_) return;
  // The tape's answer, not the raw key, decides. On the frame the question was asked or answered
  // the key is passed as not pressed, and the test below drops a yes from the tape as well;
  // otherwise a press that had just cancelled the question would find it gone and resume the run.
  if (!RunTape::Get().Flag(RunTape::Kind::MenuBack, key && tw::Time::frameCount != questionFrame_)) return;
  if (tw::Time::frameCount == questionFrame_) return;
  if (asking()) {
    QuitCancelled();
  } else {
    ResumePressed();
  }
}

void PauseMenu::ResumePressed() {
  if (closing_) return;
  closing_ = true;
  Click();
  if (tw::GameObject* c = child.Get()) c->SetActive(false);
  if (tw::GameObject* q = quitConfirm.Get()) q->SetActive(false);
  // Must be above 0, as the fade and the switch-off count game time and would not end at a
  // standstill. At 0.1, the 0.1 seconds of game time last about one real second.
  tw::Time::timeScale = kFadeScale;
  if (tw::Image* back = gameObject().GetComponent<tw::Image>()) tw::Tweens::ColorTo(back, {0, 0, 0, 0}, kFadeSeconds);
  Invoke(&PauseMenu::DeactivateThis, kFadeSeconds);
}

void PauseMenu::DeactivateThis() {
  tw::Time::timeScale = 1;
  open_ = false;
  if (!keepForNextPause) {
    tw::Destroy(&gameObject());
    return;
  }
  tw::Tweens::KillAll(&gameObject());
  gameObject().SetActive(false);
}

void PauseMenu::QuitPressed() {
  if (closing_) return;
  tw::GameObject* q = quitConfirm.Get();
  // A menu without the question (an older template) quits as it always did.
  if (q == nullptr) {
    QuitConfirmed();
    return;
  }
  Click();
  q->SetActive(true);
  questionFrame_ = tw::Time::frameCount;
  // The focus starts on the answer that keeps the run, so a second confirm by habit does not give
  // it up.
  if (tw::Button* b = ButtonOf(keepPlayingButton)) b->Select();
}

void PauseMenu::QuitCancelled() {
  if (closing_ || !asking()) return;
  Click();
  if (tw::GameObject* q = quitConfirm.Get()) q->SetActive(false);
  questionFrame_ = tw::Time::frameCount;
  if (tw::Button* b = ButtonOf(quitButton)) b->Select();
}

void PauseMenu::QuitConfirmed() {
  if (closing_) return;
  closing_ = true;
  Click();
  // The time scale is global and would follow into the main menu, which would then stand still.
  tw::Time::timeScale = 1;
  tw::SceneManager::LoadScene("MainMenuScene");
}
