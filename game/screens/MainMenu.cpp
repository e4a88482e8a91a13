/*
 * Runs the title screen: entering it starts the services, updates saved counters, wires the
 * buttons to member functions and shows queued messages. Messages pass through one string shared
 * by the whole process, which PostNotice appends to and ShowNotices empties into the label, so a
 * text posted in another scene waits until the menu is up. Scene buttons work in two steps: the
 * click handler schedules an Invoke, and a second method loads the scene after kSceneDelay. The
 * popups open at once, by activating their canvas.
 */
#include "game/screens/MainMenu.h"

#include "engine/core/Notices.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Tween.h"
#include "engine/services/Adverts.h"
#include "engine/services/GameServices.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialogs.h"
#include "game/audio/MusicManager.h"
#include "game/screens/UpgradeData.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"

namespace {

// The string is built on the first call, so a notice can be posted before a menu exists. Callers
// get a reference, because they append to and clear this one copy.
std::string& Notices() {
  static std::string pending;
  return pending;
}

constexpr int kReviewEntry = 49;
constexpr int kTutorialGold = 20;
constexpr size_t kTweenCapacity = 500;

}  // namespace

void MainMenu::PostNotice(const std::string& text) {
  std::string& n = Notices();
  if (!n.empty()) n += "\n";
  n += text;
}

const std::string& MainMenu::PendingNotice() { return Notices(); }

void MainMenu::Awake() { MusicManager::Instance().Init(); }

void MainMenu::Start() {
  tw::GameServices& services = tw::GameServices::Get();
  services.Initialize();
  tw::Adverts::Get().Initialize();

  // The value is read before it is raised: the first entry sees 0, so the request comes on the
  // fiftieth entry, when 49 is stored. The test is for equality and the counter moves on, so later
  // entries do not ask again.
  const int review = tw::PlayerPrefs::GetInt(ProfileKeys::reviewCounter, 0);
  if (review == kReviewEntry) tw::RequestStoreReview();
  tw::PlayerPrefs::SetInt(ProfileKeys::reviewCounter, review + 1);
  tw::PlayerPrefs::Save();

  if (!services.IsInitialized()) services.ManagedInitialize([](bool) {});
  tw::Tweens::SetCapacity(kTweenCapacity);
  MusicManager::Instance().PlayMusic("titlescreen");

  if (tw::GameObject* dot = redDot.Get()) {
    dot->SetActive(false);
    if (AnyUpgradeAffordable()) dot->SetActive(true);
  }

  const int gold = DataManager::Instance().GetGold();
  // Exactly 20 gold is not enough; 21 is. The flag is saved in the same step, so the tutorial does
  // not open again on the next entry.
  if (gold > kTutorialGold && tw::PlayerPrefs::GetInt(ProfileKeys::TutorialShowed, 0) == 0) {
    if (tw::GameObject* t = tutorialCanvas.Get()) t->SetActive(true);
    tw::PlayerPrefs::SetInt(ProfileKeys::TutorialShowed, 1);
    tw::PlayerPrefs::Save();
  }

  Bind(startButton, &MainMenu::StartGame);
  Bind(upgradeButton, &MainMenu::Upgrade);
  Bind(achievementButton, &MainMenu::Achievement);
  Bind(collectionButton, &MainMenu::Collection);
  Bind(modsButton, &MainMenu::Mods);
  Bind(optionButton, &MainMenu::Option);
  Bind(runsButton, &MainMenu::Runs);
  Bind(infoButton, &MainMenu::SeeInfoPressed);
  FocusTheWayBack();
  // What went wrong with the profile before any scene existed is told here, where the player lands.
  for (const tw::Notice& notice : tw::Notices::Take()) PostNotice(notice.Text());
  // Called even with nothing queued, because it also hides an empty label.
  ShowNotices();
}

void MainMenu::FocusTheWayBack() {
  // A player back from one of the menu's screens lands on the button that led there; from
  // anywhere else (the first start, a run's results, the heroes) on the start button.
  const std::string& from = tw::SceneManager::PreviousScene();
  // All the branches are members of the same type, so this binds to the member itself and copies
  // nothing.
  const tw::Ref<tw::GameObject>& led = from == "UpgradeScene"       ? upgradeButton
                                       : from == "AchievementScene" ? achievementButton
                                       : from == "CollectionScene"  ? collectionButton
                                       : from == "ModsScene"        ? modsButton
                                       : from == "RunsScene"        ? runsButton
                                                                    : startButton;
  tw::Button* b = led ? led->GetComponent<tw::Button>() : nullptr;
  // A button that is unset, lacks a Button component or cannot be pressed now gives way to the
  // start button, so that focus does not land on a dead entry.
  if (b == nullptr || !b->IsInteractable()) b = startButton ? startButton->GetComponent<tw::Button>() : nullptr;
  if (b != nullptr) b->Select();
}

void MainMenu::Update() {
  // The back key does nothing here; notices posted while the menu is up show at once, the
  // profile's among them (a save that failed just now).
  if (!tw::Notices::Pending().empty()) {
    for (const tw::Notice& n : tw::Notices::Take()) PostNotice(n.Text());
  }
  if (!Notices().empty()) ShowNotices();
}

// Without a label this returns before the queue is cleared, so the notices stay pending.
void MainMenu::ShowNotices() {
  tw::Text* t = notice.Get();
  if (t == nullptr) return;
  if (!Notices().empty()) {
    // New text goes below what the label already shows: "A" on the label and "B" queued give two
    // lines. Clearing the queue afterwards keeps Update from adding the same text every frame.
    t->SetText(t->text.empty() ? Notices() : t->text + "\n" + Notices());
    Notices().clear();
  }
  t->gameObject().SetActive(!t->text.empty());
}

// Without an UpgradeData component the answer is false and the dot stays hidden. A list of one
// item gives false too, since the loop starts at index 1.
bool MainMenu::AnyUpgradeAffordable() const {
  const UpgradeData* data = upgradeManager ? upgradeManager->GetComponent<UpgradeData>() : nullptr;
  if (data == nullptr) return false;
  for (int i = 1; i < static_cast<int>(data->items.size()); ++i) {
    if (data->Affordable(i)) return true;
  }
  return false;
}

// A button missing from the scene is skipped, so a layout may leave entries out. The listener
// keeps a plain pointer to this menu, which must therefore still exist when the button is clicked.
void MainMenu::Bind(const tw::Ref<tw::GameObject>& button, void (MainMenu::*handler)()) {
  tw::Button* b = button ? button->GetComponent<tw::Button>() : nullptr;
  if (b == nullptr) return;
  b->onClick.AddListener([this, handler] { (this->*handler)(); });
}

// The start button leads to the character selection, not straight into a run.
void MainMenu::StartGame() { Invoke(&MainMenu::CharacterScene, kSceneDelay); }
void MainMenu::Upgrade() { Invoke(&MainMenu::UpgradeScene, kSceneDelay); }
void MainMenu::Achievement() { Invoke(&MainMenu::AchievementScene, kSceneDelay); }
void MainMenu::Collection() { Invoke(&MainMenu::CollectionScene, kSceneDelay); }
void MainMenu::Mods() { Invoke(&MainMenu::ModsScene, kSceneDelay); }
void MainMenu::Runs() { Invoke(&MainMenu::RunsScene, kSceneDelay); }

void MainMenu::Option() {
  if (tw::GameObject* s = settingCanvas.Get()) s->SetActive(true);
}

void MainMenu::SeeInfoPressed() {
  if (tw::GameObject* i = infoCanvas.Get()) i->SetActive(true);
}

// These run from the delayed Invoke calls above. FocusTheWayBack compares the previous scene with
// the same names, so renaming a scene here means changing it there too.
void MainMenu::CharacterScene() { tw::SceneManager::LoadScene("CharacterScene"); }
void MainMenu::UpgradeScene() { tw::SceneManager::LoadScene("UpgradeScene"); }
void MainMenu::AchievementScene() { tw::SceneManager::LoadScene("AchievementScene"); }
void MainMenu::CollectionScene() { tw::SceneManager::LoadScene("CollectionScene"); }
void MainMenu::ModsScene() { tw::SceneManager::LoadScene("ModsScene"); }
void MainMenu::RunsScene() { tw::SceneManager::LoadScene("RunsScene"); }
