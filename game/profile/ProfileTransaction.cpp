/*
 * Writes go straight into the preference store while before_ keeps what they replaced, for
 * RollBack to restore.
 */
#include "game/profile/ProfileTransaction.h"

#include <algorithm>

#include "engine/storage/PlayerPrefs.h"

ProfileTransaction::~ProfileTransaction() {
  if (!finished_) RollBack();
}

void ProfileTransaction::SetInt(std::string_view key, int32_t value) {
  const bool known =
      std::any_of(before_.begin(), before_.end(), [key](const Before& b) { return b.key == key; });
  // Must run before the write below: an entry going 100, 80, 50 remembers 100.
  if (!known) before_.push_back({std::string(key), tw::PlayerPrefs::HasKey(key), tw::PlayerPrefs::GetInt(key, 0)});
  tw::PlayerPrefs::SetInt(key, value);
}

bool ProfileTransaction::Commit() {
  if (finished_) return false;
  // Set before saving, so that after a success the destructor leaves the entries alone.
  finished_ = true;
  if (tw::PlayerPrefs::Save()) return true;
  RollBack();
  return false;
}

void ProfileTransaction::RollBack() {
  finished_ = true;
  // Put back in reverse, so a key written twice ends at its first remembered value.
  for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
    if (it->present) {
      tw::PlayerPrefs::SetInt(it->key, it->value);
    } else {
      // An entry that was absent is deleted, not left at 0.
      tw::PlayerPrefs::DeleteKey(it->key);
    }
  }
  before_.clear();
}
