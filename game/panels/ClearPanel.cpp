#include "game/panels/ClearPanel.h"

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/profile/DataManager.h"
#include "game/panels/GameoverPanel.h"
#include "game/panels/PanelRun.h"
#include "game/panels/RunEnd.h"

namespace {
/// Room kept for the time, more than "mmm:ss" needs.
constexpr size_t kTimeRoom = 32;
}  // namespace

void ClearPanel::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  if (tw::Text* t = titleText.Get()) t->SetTerm("RunEnd_Clear");
  timeLabel_.reserve(kTimeRoom);
  if (tw::Text* t = timeText.Get()) t->text.reserve(kTimeRoom);
  if (tw::Button* b = okButton ? okButton->GetComponent<tw::Button>() : nullptr) b->onClick.AddListener([this] { OKPressed(); });
}

void ClearPanel::Start() {
  Prepare();
  // A kept panel has been opened by the run as it was switched on.
  if (!open_) Open();
}

void ClearPanel::Open() {
  Prepare();
  open_ = true;
  closed_ = false;
  tw::Time::timeScale = 0;
  if (PanelRun* run = PanelRun::Current()) run->StopMusic();
  GameoverPanel::WriteSurvivedText(DataManager::Instance().timeElased, timeLabel_);
  if (tw::Text* t = timeText.Get()) t->SetText(timeLabel_);
  if (tw::Button* b = okButton ? okButton->GetComponent<tw::Button>() : nullptr) b->Select();
}

void ClearPanel::OKPressed() {
  if (closed_) return;
  closed_ = true;
  tw::Time::timeScale = 1;
  LoadResultScene();  // the run ends as cleared
}
