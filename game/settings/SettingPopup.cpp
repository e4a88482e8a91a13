/*
 * Runs the popup's first page: it loads the stored volumes into the sliders, writes each change
 * back and polls the cloud state every frame. Slider events end in StoreVolume, which saves the
 * value and passes it to the listeners shared by all popups. The cloud buttons hand their work to
 * DataManager, and RefreshCloud then shows its progress. OnEnable and ClosePressed form a pair
 * that borrows the focus and gives it back.
 */
#include "game/settings/SettingPopup.h"
#include "game/settings/SettingsPage.h"

#include <cmath>
#include <ctime>
#include <string>
#include <utility>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/services/GameServices.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/UISystem.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"

namespace {

struct Listeners {
  std::function<void(float)> music;
  std::function<void(float)> sound;
};

// A function-local static, so listeners can be set before a popup exists and outlive the one
// shown.
Listeners& VolumeListeners() {
  static Listeners l;
  return l;
}

std::string Percent(float v) {
  // Rounds to the nearest whole percent: 0.456 gives 46.
  return tw::Localization::Format("UI_Percent", {tw::Localization::Number(std::lround(v * 100))});
}

// "25 Dec 2026, 17:40" (local time) from 100-ns ticks since 0001-01-01.
std::string WhenText(const std::string& ticksText) {
  long long ticks = 0;
  try {
    // Empty, non-numeric or out-of-range text makes stoll throw, which ends as an empty result;
    // RefreshCloud reads that as "no cloud save yet".
    ticks = std::stoll(ticksText);
  } catch (...) {
    return {};
  }
  // Takes off the ticks up to 1970 and divides by the ten million ticks in a second; a time at or
  // before 1970 counts as none.
  const long long unixSeconds = (ticks - 621355968000000000LL) / 10000000LL;
  if (ticks <= 0 || unixSeconds <= 0) return {};
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  // The date in the language's own order; a format too long for the buffer shows nothing.
  char buf[64];
  const std::string format = tw::Localization::Get("UI_DateTime");
  if (std::strftime(buf, sizeof buf, format.c_str(), &local) == 0) return {};
  return buf;
}

}  // namespace

// Replaces both listeners together; an empty function unsets its side, and StoreVolume skips it.
void SettingPopup::SetVolumeListeners(std::function<void(float)> music, std::function<void(float)> sound) {
  VolumeListeners() = {std::move(music), std::move(sound)};
}

void SettingPopup::Awake() {
  if (tw::Slider* s = musicSlider.Get()) s->onValueChanged.AddListener([this](float) { OnMusicChanged(); });
  if (tw::Slider* s = soundSlider.Get()) s->onValueChanged.AddListener([this](float) { OnSoundChanged(); });
  if (tw::Button* b = saveButton.Get()) b->onClick.AddListener([this] { SavePressed(); });
  if (tw::Button* b = loadButton.Get()) b->onClick.AddListener([this] { LoadPressed(); });
  if (tw::Button* b = closeButton.Get()) b->onClick.AddListener([this] { ClosePressed(); });
}

void SettingPopup::Start() {
  // The stored volumes, shown without being written back.
  const float music = tw::PlayerPrefs::GetFloat(ProfileKeys::musicVolume, ProfileKeys::defaultMusicVolume);
  const float sound = tw::PlayerPrefs::GetFloat(ProfileKeys::soundVolume, ProfileKeys::defaultSoundVolume);
  if (tw::Slider* s = musicSlider.Get()) s->SetValueWithoutNotify(music);
  if (tw::Slider* s = soundSlider.Get()) s->SetValueWithoutNotify(sound);
  // The number is captured by value, so the text function does not depend on the slider or on this
  // popup.
  if (tw::Text* t = musicValueText.Get()) t->SetLocalized([music] { return Percent(music); });
  if (tw::Text* t = soundValueText.Get()) t->SetLocalized([sound] { return Percent(sound); });
}

void SettingPopup::OnEnable() {
  // The old focus must be read before the slider takes it, or closing would give the focus back to
  // the slider.
  tw::Selectable* before = tw::UISystem::Focused();
  focusBefore_.Reset(before);
  if (tw::Slider* s = musicSlider.Get()) s->Select();
  // The press that opened the popup must not close it again in the same frame.
  shownThisFrame_ = true;
  RefreshCloud();
}

void SettingPopup::Show() { gameObject().SetActive(true); }

void SettingPopup::Update() {
  RefreshCloud();
  // Reads and clears the flag in one step, so it shields just the first Update after the popup is
  // enabled.
  const bool fresh = std::exchange(shownThisFrame_, false);
  // An alert over the popup takes the back key for itself.
  if (!fresh && tw::OpenAlertCount() == 0 && !SettingsPage::TakesBackKey() && tw::Input::BackPressed()) ClosePressed();
}

void SettingPopup::RefreshCloud() {
  const bool available = DataManager::CloudSaveAvailable();
  // Existing() is tested for null so that merely showing the popup works without a DataManager.
  const bool busy = DataManager::Existing() != nullptr && DataManager::Existing()->CloudBusy();
  for (tw::Button* b : {saveButton.Get(), loadButton.Get()}) {
    if (b != nullptr) b->interactable = available && !busy;
  }
  tw::Text* status = cloudStatusText.Get();
  if (status == nullptr) return;
  std::string text;
  if (!available) {
    // Why, in the packager's words, is in the log; the player reads that it is off.
    text = tw::Localization::Get("UI_CloudOff");
  } else if (busy) {
    text = tw::Localization::Get("UI_CloudTalking");
  } else {
    const std::string when = WhenText(tw::PlayerPrefs::GetString(ProfileKeys::prevSavedGame, ProfileKeys::defaultPrevSavedGame));
    text = when.empty() ? tw::Localization::Get("UI_CloudNotYet") : tw::Localization::Format("UI_CloudLast", {when});
    // Just the local services keep saves in a folder that can be named, so the second line depends
    // on the type in use.
    if (const auto* local = dynamic_cast<const tw::LocalGameServices*>(&tw::GameServices::Get())) {
      text += "\n" + tw::Localization::Format("UI_SavesFolder", {local->SavesFolder().string()});
    }
  }
  // This runs every frame; the text is set only when it differs.
  if (status->text != text) status->SetText(std::move(text));
}

namespace {
// Stores a slider's value under `key`, saves, passes it on and shows it.
void StoreVolume(const tw::Slider* slider, std::string_view key, const std::function<void(float)>& listener, tw::Text* shown) {
  // Without a slider there is no value to store, while a missing listener or label skips just its
  // own step.
  if (slider == nullptr) return;
  const float v = slider->value;
  tw::PlayerPrefs::SetFloat(key, v);
  tw::PlayerPrefs::Save();
  if (listener) listener(v);
  if (shown != nullptr) shown->SetLocalized([v] { return Percent(v); });
}
}  // namespace

void SettingPopup::OnMusicChanged() {
  StoreVolume(musicSlider.Get(), ProfileKeys::musicVolume, VolumeListeners().music, musicValueText.Get());
}

void SettingPopup::OnSoundChanged() {
  StoreVolume(soundSlider.Get(), ProfileKeys::soundVolume, VolumeListeners().sound, soundValueText.Get());
}

void SettingPopup::SavePressed() {
  tw::LogDebug("settings: save to the cloud");
  DataManager::Instance().SaveSavedGame();
}

void SettingPopup::LoadPressed() {
  tw::LogDebug("settings: load from the cloud");
  DataManager::Instance().CheckSavedGame();
}

void SettingPopup::ClosePressed() {
  // Hide first: while the popup is shown, the widgets under it cannot take the focus. The old
  // widget may also be gone or disabled by now, and then the focus is left alone.
  gameObject().SetActive(false);
  if (tw::Selectable* s = focusBefore_.Get(); s != nullptr && s->IsInteractable()) s->Select();
  focusBefore_.Reset(nullptr);
}
