#include "game/player/Player.h"
#include "game/settings/ScreenFlash.h"

#include <algorithm>

#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PreferenceStore.h"
#include "game/achievements/AchievementData.h"
#include "game/achievements/AchievementIds.h"
#include "game/profile/DataManager.h"
#include "game/player/PlayerRun.h"

namespace {
Player::AchievementUnlocker& Unlocker() {
  static Player::AchievementUnlocker fn;
  return fn;
}
constexpr float kHPBarHeight = 0.1f;
}  // namespace

void Player::SetAchievementUnlocker(AchievementUnlocker unlocker) { Unlocker() = std::move(unlocker); }

namespace {
std::function<void()>& Preparer() {
  static std::function<void()> fn;
  return fn;
}
}  // namespace

void Player::SetAchievementPreparer(std::function<void()> prepare) { Preparer() = std::move(prepare); }

std::string& Player::UltNameRoom() {
  static std::string room = [] {
    std::string s;
    s.reserve(64);
    return s;
  }();
  return room;
}

void Player::PrepareAchievements() {
  UltNameRoom();
  AchievementData::Instance();  // the achievement table is read now, not at the run's first unlock
  DataManager::Instance().PrepareUnlockChecks();
  if (Preparer()) Preparer()();
  // Taken after every look-up above: a run unlocks a few dozen things at most, each writing its
  // flag, its achievement and the gold, and reading flags nothing has read yet.
  tw::PlayerPrefs::Store().KeepRoom(64);
}

void Player::Awake() {
  // The weapons held, a merged one and one lent by an item for a while.
  weapons.reserve(8);
  animator_ = gameObject().GetComponent<tw::Animator>();
  sprite_ = gameObject().GetComponent<tw::SpriteRenderer>();
  if (tw::GameObject* catalogue = tw::World::Get().Find("WeaponData")) data = catalogue->GetComponent<WeaponData>();
}

void Player::Start() {
  weaponDisplayCanvas = tw::World::Get().Find("WeaponDisplay");
  if (weaponDisplayCanvas) GameStart();
}

void Player::Update() {
  if (tw::GameObject* bar = HPBar.Get()) {
    const tw::Vector3 p = bar->transform().localPosition();
    bar->transform().SetLocalPosition({(length - 1) * 0.5f * transform().localScale().x, p.y, 0});
  }
}

tw::Transform* Player::Holder() const {
  tw::Transform* parent = transform().parent();
  return parent != nullptr ? parent : &transform();
}

void Player::GameStart() {
  originPosition = transform().localPosition();
  weaponDisplays.clear();
  MakeShelf();
  AddWeapon(startWeapon);
  EXP = 0;
  level = 1;
  MaxEXP = 6;
}

void Player::MoveTo(tw::Vector3 step) {
  if (tw::Transform* holder = transform().parent()) {
    // Anything that pushed the character inside its holder (nothing should) is handed to the
    // holder, so the holder's position stays the player's position in the world.
    holder->SetPosition(transform().position() - originPosition);
    transform().SetLocalPosition(originPosition);
    if (step.SqrMagnitude() >= 1e-10f) lastDirection = step;
    holder->Translate(step);
  } else {
    if (step.SqrMagnitude() >= 1e-10f) lastDirection = step;
    transform().Translate(step);
  }
  if (sprite_ != nullptr) {
    if (step.x < 0) {
      sprite_->flipX = true;
    } else if (step.x > 0) {
      sprite_->flipX = false;
    }
  }
}

float Player::NextMaxEXP(int newLevel, float maxExp) {
  if (newLevel <= 4) return maxExp + 11;
  if (newLevel <= 9) return maxExp + 15;
  return maxExp + 20;
}

int Player::LevelUp() {
  EXP -= MaxEXP;
  ++level;
  MaxEXP = NextMaxEXP(level, MaxEXP);
  DataManager::Instance().levelReached = level;
  return level;
}

int Player::LevelUpsWaiting() const {
  float exp = EXP;
  float asked = MaxEXP;
  int at = level;
  int waiting = 0;
  while (exp >= asked && waiting < kMostLevelUpsWaiting) {
    exp -= asked;
    ++at;
    asked = NextMaxEXP(at, asked);
    ++waiting;
  }
  return waiting;
}

void Player::AddHP(float x) {
  DataManager& dm = DataManager::Instance();
  PlayerRun* run = PlayerRun::Current();
  const float before = HP;
  if (x >= 0) {
    // Booked below, once it is known how much of it lands.
  } else if (invincible) {
    x = 0;
  } else {
    if (run != nullptr) run->PlaySound("gothit");
    ScreenFlash::Show(ScreenFlash::Kind::Hit);
    if (sprite_ != nullptr) {
      sprite_->color = {1, 0, 0, 1};
      tw::Tweens::ColorTo(sprite_, tw::Color::White(), 1.0f);
    }
    const PlayerFactors factors = run != nullptr ? run->FactorsForPlayer() : PlayerFactors{};
    const float damageGot = factors.damageGot;
    const float armor = static_cast<float>(factors.playerArmor);
    x = std::min(-1.0f, damageGot * x + armor * 0.8f);
  }
  HP = std::max(0.0f, HP + x);
  if (HP > MaxHP) HP = MaxHP;
  // Only healing that lands counts; overhealing does not. Booking the health actually gained,
  // rather than adding x and taking the excess off again, keeps the rounding of the two steps
  // from driving the total below zero at full health, where regeneration is called every frame.
  if (x >= 0 && HP > before) dm.healedHP += HP - before;
  length = MaxHP > 0 ? HP / MaxHP : 0.0f;
  DrawHPBar();
  if (HP == 0 && !dm.debugOn && !dm.playerDead && run != nullptr) run->PlayerDied();
}

void Player::DrawHPBar() {
  tw::GameObject* bar = HPBar.Get();
  if (bar == nullptr) return;
  bar->transform().SetLocalScale({length, kHPBarHeight, 1});
  const tw::Vector3 p = bar->transform().localPosition();
  bar->transform().SetLocalPosition({(length - 1) * 0.5f, p.y, 0});
}

void Player::SetHPRate(float r) { HP = MaxHP * r; }

void Player::SetInvincible(float second) {
  invincible = true;
  Invoke(&Player::NotInvincible, second);
}

void Player::NotInvincible() { invincible = false; }

void Player::UnlockIdentifier(const std::string& identifier) {
  if (Unlocker()) Unlocker()(identifier);
}

WeaponData* Player::Catalogue() const { return data ? data.Get() : WeaponData::instance(); }

void Player::UnlockAchievement(std::string_view constant) const {
  if (!Unlocker() || constant.empty()) return;
  // The identifier of each achievement constant is deployment data, kept in the achievement table.
  const std::string* id = AchievementIds::Find(constant);
  if (id != nullptr && !id->empty()) Unlocker()(*id);
}
