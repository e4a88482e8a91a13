/*
 * Small helpers over the tw UI, plus two ways of setting an unlock flag. The helpers that take an
 * object do nothing (or answer false) for null, so a screen may pass a link that was never set.
 * BuyUnlock checks the balance first and leaves the payment to DataManager, while KeepUnlocked
 * writes the flag straight to PlayerPrefs and takes no gold.
 */
#include "game/menus/MenuWidgets.h"

#include "engine/core/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/menus/MenuToast.h"
#include "game/profile/DataManager.h"

namespace menu {

void SetShown(tw::GameObject* o, bool shown) {
  if (o != nullptr) o->SetActive(shown);
}

void SetFirstChildText(tw::GameObject* button, const std::string& text) {
  if (button == nullptr || button->transform().children().empty()) return;
  if (auto* t = button->transform().children().front()->gameObject().GetComponentInChildren<tw::Text>()) t->SetText(text);
}

// Compares the object that carries the focused Selectable itself, so focus on a child of `o` does
// not count.
bool FocusIsOn(const tw::GameObject* o) {
  const tw::Selectable* f = tw::UISystem::Focused();
  return o != nullptr && f != nullptr && tw::UISystem::FocusVisible() && &f->gameObject() == o;
}

void FocusOn(tw::GameObject* o) {
  if (auto* b = o != nullptr ? o->GetComponent<tw::Button>() : nullptr) tw::UISystem::SetFocus(b);
}

bool BuyUnlock(std::string_view unlockKind, const std::string& code, int price, tw::GameObject* toast) {
  DataManager& dm = DataManager::Instance();
  // A balance equal to the price is enough: 100 gold buys at 100, while 99 only flashes the toast.
  if (dm.GetGold() < price) {
    MenuToast::Flash(toast);
    return false;
  }
  if (!dm.PurchaseUnlock(unlockKind, code, price)) {
    tw::LogError("the purchase of " + std::string(unlockKind) + code + " could not be saved");
    return false;
  }
  return true;
}

void KeepUnlocked(std::string_view unlockKind, const std::string& code) {
  const std::string key = std::string(unlockKind) + code;
  // Any stored value other than 1 is rewritten; an exact 1 returns before Save, so repeated calls
  // cost no write.
  if (tw::PlayerPrefs::GetInt(key, 0) == 1) return;
  tw::PlayerPrefs::SetInt(key, 1);
  tw::PlayerPrefs::Save();
}

}  // namespace menu
