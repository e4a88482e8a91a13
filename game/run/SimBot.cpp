#include "game/run/SimBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/enemies/Enemy.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/profile/RunTape.h"
#include "game/settings/ChoiceDelay.h"
#include "game/panels/ClearPanel.h"
#include "game/panels/GameoverPanel.h"
#include "game/panels/InGameUpgradePanel.h"
#include "game/panels/RelicPanel.h"
#include "game/pickups/ActiveItem.h"
#include "game/pickups/ActiveItemPool.h"
#include "game/weapons/WeaponData.h"

namespace {
// The bot draws from a stream of its own, seeded from the run's seed, so its choices never move
// the run's draws: a replay, which has no bot thinking, draws the same as the run did.
struct OwnStream {
  explicit OwnStream(tw::Random::State& own) : own_(own), game_(tw::Random::Exchange(own)) {}
  ~OwnStream() { own_ = tw::Random::Exchange(game_); }
  OwnStream(const OwnStream&) = delete;
  OwnStream& operator=(const OwnStream&) = delete;
  tw::Random::State& own_;
  tw::Random::State game_;
};
}  // namespace

float SimBot::Draw() {
  const OwnStream own(stream_);
  return tw::Random::Value();
}

float SimBot::DrawRange(float min, float max) {
  const OwnStream own(stream_);
  return tw::Random::Range(min, max);
}

int SimBot::DrawRange(int min, int max) {
  const OwnStream own(stream_);
  return tw::Random::Range(min, max);
}

void SimBot::Awake() { stream_ = tw::Random::Seeded(tw::Random::InitialSeed() ^ 0xB07B07B07ull); }

void SimBot::PlayTape() {
  RunTape& tape = RunTape::Get();
  RunTape::Kind kind{};
  tw::GameObject* at = nullptr;
  GameManager* gm = DataManager::Instance().gameManager.Get();
  while (tape.NextBotAction(kind, at)) {
    switch (kind) {
      case RunTape::Kind::BotPress:
        if (tw::Button* b = at != nullptr ? at->GetComponent<tw::Button>() : nullptr) tape.PressFromTape(*b);
        break;
      case RunTape::Kind::BotFinish:
        if (ChoiceDelay* d = at != nullptr ? at->GetComponent<ChoiceDelay>() : nullptr) d->Finish();
        break;
      case RunTape::Kind::BotItem1:
        if (gm != nullptr) gm->Item1Pressed();
        break;
      case RunTape::Kind::BotItem2:
        if (gm != nullptr) gm->Item2Pressed();
        break;
      case RunTape::Kind::BotSelect:
        if (RelicPanel* panel = tw::World::Get().FindObjectOfType<RelicPanel>()) panel->SelectPressed();
        break;
      default:
        break;
    }
  }
}

void SimBot::FinishDelay(tw::Component& panel) {
  if (ChoiceDelay* d = panel.gameObject().GetComponent<ChoiceDelay>()) {
    RunTape::Get().NoteBot(RunTape::Kind::BotFinish, &panel.gameObject());
    d->Finish();
  }
}

void SimBot::PressItem(int slot) {
  GameManager* gm = DataManager::Instance().gameManager.Get();
  if (gm == nullptr) return;
  RunTape::Get().NoteBot(slot == 1 ? RunTape::Kind::BotItem1 : RunTape::Kind::BotItem2);
  if (slot == 1) {
    gm->Item1Pressed();
  } else {
    gm->Item2Pressed();
  }
}

void SimBot::NextLeg() {
  const float roll = Draw();
  float deflection = 1;
  if (roll < 0.1f) {
    deflection = 0;
  } else if (roll < 0.25f) {
    deflection = 0.5f;
  }
  const float angle = DrawRange(0.0f, 2 * tw::kPi);
  axes_ = {std::cos(angle) * deflection, std::sin(angle) * deflection};
  legLeft_ = DrawRange(1.0f, 4.0f);
}

tw::Vector2 SimBot::AwayFromEnemies() const {
  constexpr float kReach = 6.0f;
  constexpr float kCrowdReach = 3.5f;
  const GameManager* gm = DataManager::Instance().gameManager.Get();
  if (gm == nullptr) return {};
  const Player* p = gm->player.Get();
  if (p == nullptr) return {};
  const tw::Vector3 me = p->transform().position();
  tw::Vector2 push;
  crowd_ = 0;
  for (const tw::Ref<Enemy>& ref : gm->monsters) {
    const Enemy* e = ref.Get();
    if (e == nullptr || e->HP <= 0) continue;
    const tw::Vector3 at = e->transform().position();
    const tw::Vector2 d{me.x - at.x, me.y - at.y};
    const float m = d.Magnitude();
    if (m >= kReach || m < 1e-4f) continue;
    if (m < kCrowdReach) ++crowd_;
    push += d * ((kReach - m) / (m * kReach));
  }
  return push;
}

tw::Vector2 SimBot::TowardGem(float sight) const {
  const GameManager* gm = DataManager::Instance().gameManager.Get();
  if (gm == nullptr) return {};
  const Player* p = gm->player.Get();
  if (p == nullptr) return {};
  const tw::Vector3 me = p->transform().position();
  tw::Vector2 best;
  float nearest = sight;
  for (const tw::Ref<EXP>& ref : gm->EXPs) {
    const EXP* g = ref.Get();
    if (g == nullptr) continue;
    const tw::Vector3 at = g->transform().position();
    const tw::Vector2 d{at.x - me.x, at.y - me.y};
    if (const float m = d.Magnitude(); m < nearest) {
      nearest = m;
      best = d;
    }
  }
  return best.Normalized();
}

tw::Vector2 SimBot::TowardLoot(float boxSight, float containerSight) const {
  const GameManager* gm = DataManager::Instance().gameManager.Get();
  const Player* p = gm != nullptr ? gm->player.Get() : nullptr;
  if (p == nullptr) return {};
  const tw::Vector3 me = p->transform().position();
  tw::Vector2 best;
  float nearest = boxSight;
  // A relic box is worth a long walk; a container only a short one.
  for (const tw::Ref<tw::GameObject>& ref : gm->relicBoxes) {
    const tw::GameObject* box = ref.Get();
    if (box == nullptr || gm->popup) continue;
    const tw::Vector3 at = box->transform().position();
    const tw::Vector2 d{at.x - me.x, at.y - me.y};
    if (const float m = d.Magnitude(); m < nearest) {
      nearest = m;
      best = d;
    }
  }
  if (best.Magnitude() > 0) return best.Normalized() * 1.5f;
  nearest = containerSight;
  if (const ActiveItemPool* pool = gm->itemPool.Get()) {
    for (const tw::Ref<ActiveItem>& ref : pool->usingObj) {
      const ActiveItem* item = ref.Get();
      if (item == nullptr || item->isEating) continue;
      // A revealed consumable is only worth fetching while the slots can take it.
      if (item->isRevealed && item->kind != Item::ItemKind::GOLD && !gm->itemAvailable) continue;
      const tw::Vector3 at = item->transform().position();
      const tw::Vector2 d{at.x - me.x, at.y - me.y};
      if (const float m = d.Magnitude(); m < nearest) {
        nearest = m;
        best = d;
      }
    }
  }
  return best.Normalized();
}

void SimBot::UseItems() {
  GameManager* gm = DataManager::Instance().gameManager.Get();
  const Player* p = gm != nullptr ? gm->player.Get() : nullptr;
  if (p == nullptr || !gm->itemAvailable || gm->itemOwned.empty()) return;
  constexpr size_t kManyGems = 80;
  constexpr int kCrowded = 12;
  auto wanted = [&](Item::ItemKind k) {
    switch (k) {
      case Item::ItemKind::MAGNET: return gm->EXPs.size() >= kManyGems;
      case Item::ItemKind::MEAT: return p->HP < p->MaxHP * 0.5f;
      case Item::ItemKind::BOMB: return crowd_ >= kCrowded;
      case Item::ItemKind::POISON: return crowd_ >= kCrowded / 2 && !p->hasItemWeapon;
      default: return false;
    }
  };
  // Slot 2 holds the older item, slot 1 the newer.
  if (wanted(gm->itemOwned.front())) {
    PressItem(2);
  } else if (gm->itemOwned.size() > 1 && wanted(gm->itemOwned[1])) {
    PressItem(1);
  }
}

void SimBot::Update() {
  if (invincible) {
    if (const GameManager* gm = DataManager::Instance().gameManager.Get()) {
      if (Player* p = gm->player.Get()) p->invincible = true;
    }
  }
  RunTape& tape = RunTape::Get();
  // A replay of a run the bot played does here, in the bot's place in the frame, what it did.
  if (tape.Playing()) {
    PlayTape();
    return;
  }
  tape.SetBotActing(true);
  Think();
  tape.SetBotActing(false);
}

void SimBot::Think() {
  // Every panel the bot answers stops the clock; looking for one only then keeps the search of
  // the whole scene out of ordinary frames.
  if (tw::Time::timeScale == 0) {
    PickLevelUpChoice();
    PickRelic();
    PassRunEndPanels();
  }
  if (!wander) return;
  legLeft_ -= tw::Time::deltaTime;
  if (legLeft_ <= 0) NextLeg();
  tw::Vector2 steer = axes_;
  if (novice || newcomer) {
    lookLeft_ -= tw::Time::deltaTime;
    if (novice) {
      // A hit makes anyone look up: the novice takes its next look within a moment of one.
      const GameManager* gm = DataManager::Instance().gameManager.Get();
      const Player* p = gm != nullptr ? gm->player.Get() : nullptr;
      const float hp = p != nullptr ? p->HP : 0;
      if (hp < lastHP_ && lookLeft_ > kHurtLook) lookLeft_ = kHurtLook;
      lastHP_ = hp;
    }
    if (lookLeft_ <= 0) held_ = newcomer ? NewcomerLook() : NoviceLook();
    steer = held_;
  } else if (kite) {
    const tw::Vector2 away = AwayFromEnemies();
    // The closer the crowd, the more it pushes; a gem in sight pulls all the while.
    const float danger = std::min(away.Magnitude(), 2.0f);
    const tw::Vector2 pull = away.Normalized() * (danger * 1.5f) + TowardGem(10.0f) + TowardLoot(40.0f, 9.0f) + axes_ * 0.3f;
    UseItems();
    if (pull.Magnitude() > 0.05f) steer = pull.Normalized();
  }
  // The axes hold until set again, so the run driver reads this frame's choice on the next one.
  tw::Input::State().SetControllerAxes(steer.x, steer.y);
}

tw::Vector2 SimBot::NoviceLook() {
  // A newcomer glances up every half second to a second and a half; between glances it holds on.
  lookLeft_ = DrawRange(0.5f, 1.5f);
  const tw::Vector2 away = AwayFromEnemies();
  const float danger = std::min(away.Magnitude(), 2.0f);
  // It notices only the enemies pressing on it, and a gem or container right by its feet.
  tw::Vector2 pull = axes_ * 0.6f + TowardGem(3.0f) + TowardLoot(6.0f, 3.0f);
  if (crowd_ >= 2) pull += away.Normalized() * danger;
  UseItems();
  return pull.Magnitude() > 0.05f ? pull.Normalized() : tw::Vector2{};
}

tw::Vector2 SimBot::TowardNearestEnemy() const {
  const GameManager* gm = DataManager::Instance().gameManager.Get();
  const Player* p = gm != nullptr ? gm->player.Get() : nullptr;
  if (p == nullptr) return {};
  const tw::Vector3 me = p->transform().position();
  tw::Vector2 best;
  float nearest = 1e9f;
  for (const tw::Ref<Enemy>& ref : gm->monsters) {
    const Enemy* e = ref.Get();
    if (e == nullptr || e->HP <= 0) continue;
    const tw::Vector3 at = e->transform().position();
    const tw::Vector2 d{at.x - me.x, at.y - me.y};
    if (const float m = d.Magnitude(); m < nearest) {
      nearest = m;
      best = d;
    }
  }
  return best.Normalized();
}

tw::Vector2 SimBot::NewcomerLook() {
  // Someone new watches their own character more than the field: a look every second or two.
  lookLeft_ = DrawRange(0.8f, 2.0f);
  const tw::Vector2 away = AwayFromEnemies();
  const float roll = Draw();
  // Now and then the nearest enemy looks like something to walk to.
  if (roll < 0.12f) return TowardNearestEnemy();
  tw::Vector2 pull = axes_ * 0.8f + TowardGem(2.0f) + TowardLoot(4.0f, 2.0f);
  if (crowd_ >= 4) pull += away.Normalized() * std::min(away.Magnitude(), 1.5f);
  // The item slots get pressed to see what they do, not when they would help.
  if (roll > 0.95f) {
    if (GameManager* gm = DataManager::Instance().gameManager.Get(); gm != nullptr && gm->itemAvailable && !gm->itemOwned.empty()) {
      PressItem(2);
    }
  }
  return pull.Magnitude() > 0.05f ? pull.Normalized() : tw::Vector2{};
}

bool SimBot::IsBot(std::string_view name) {
  return std::find(kBots.begin(), kBots.end(), name) != kBots.end();
}

void SimBot::PlayAs(std::string_view name) {
  wander = name == "wander" || name == "kite" || name == "novice" || name == "newcomer";
  novice = name == "novice";
  newcomer = name == "newcomer";
  kite = name == "kite";
}

float SimBot::ChoiceScore(const GameManager& gm, const Player& p, WeaponKind kind, int level, bool money,
                          float taste) {
  if (money || kind == WeaponKind::Nothing) return 0;
  const WeaponData* data = WeaponData::instance();
  // Does this weapon take part in an evolution, and how close is that evolution?
  float evolves = 0;
  if (data != nullptr) {
    for (const WeaponData::Evolution& e : data->evoList) {
      const bool single = e.normal1 == WeaponKind::Nothing && e.normal2 == WeaponKind::Nothing;
      if (single && e.ult == kind) {
        evolves = std::max(evolves, gm.hasRelic(e.relic) ? 3.0f : 2.0f);
      } else if (!single && (e.normal1 == kind || e.normal2 == kind)) {
        const WeaponKind other = e.normal1 == kind ? e.normal2 : e.normal1;
        evolves = std::max(evolves, p.CurrentLevelOf(other) > 0 ? 2.5f : 1.5f);
      }
    }
  }
  if (level > 0) return 2 + evolves;
  // A new weapon: worth more when it leads to an evolution (the whole worth when it completes a
  // pair with a weapon held), and as much as the run likes it.
  const bool completesPair = evolves >= 2.5f;
  return 1 + (completesPair ? evolves : evolves * 0.5f) + taste;
}

void SimBot::PickLevelUpChoice() {
  InGameUpgradePanel* panel = tw::World::Get().FindObjectOfType<InGameUpgradePanel>();
  if (panel == nullptr || panel->closed() || panel->buttonObjs.empty()) return;
  // A bot has no stray key to guard against: it chooses without the player's delay.
  FinishDelay(*panel);
  int pick = DrawRange(0, static_cast<int>(panel->buttonObjs.size()));
  const GameManager* gm = DataManager::Instance().gameManager.Get();
  const Player* player = gm != nullptr ? gm->player.Get() : nullptr;
  if (kite && !novice && player != nullptr && panel->offer.size() == panel->buttonObjs.size()) {
    if (!tasted_) {
      tasted_ = true;
      for (float& t : taste_) t = DrawRange(0.0f, kMostTaste);
    }
    // The seeded draw breaks ties, so two equal choices are not always taken in the same order.
    float best = -1;
    for (size_t i = 0; i < panel->offer.size(); ++i) {
      const InGameUpgradePanel::CurrentWeapon& c = panel->offer[(static_cast<size_t>(pick) + i) % panel->offer.size()];
      const auto k = static_cast<size_t>(c.kind);
      const float taste = c.level == 0 && k < taste_.size() ? taste_[k] : 0.0f;
      const float score = ChoiceScore(*gm, *player, c.kind, c.level, c.isMoney, taste);
      if (score > best) {
        best = score;
        pick = static_cast<int>((static_cast<size_t>(pick) + i) % panel->offer.size());
      }
    }
  }
  tw::GameObject* choice = panel->buttonObjs[static_cast<size_t>(pick)].Get();
  if (tw::Button* b = choice != nullptr ? choice->GetComponent<tw::Button>() : nullptr) b->Press();
  tw::GameObject* select = panel->selectButton.Get();
  if (tw::Button* b = select != nullptr ? select->GetComponent<tw::Button>() : nullptr) {
    b->Press();
  } else {
    panel->SelectPressed();
  }
}

void SimBot::PickRelic() {
  RelicPanel* panel = tw::World::Get().FindObjectOfType<RelicPanel>();
  if (panel == nullptr || panel->closed()) return;
  FinishDelay(*panel);
  if (panel->buttons.empty()) {
    RunTape::Get().NoteBot(RunTape::Kind::BotSelect);
    panel->SelectPressed();
    return;
  }
  // The leftmost reel carries the evolution when one is due.
  const bool evolution = panel->toUpgrade != WeaponKind::Nothing && !novice && !newcomer;
  const int pick = evolution ? 0 : DrawRange(0, static_cast<int>(panel->buttons.size()));
  tw::GameObject* reel = panel->buttons[static_cast<size_t>(pick)].Get();
  if (tw::Button* b = reel != nullptr ? reel->GetComponent<tw::Button>() : nullptr) b->Press();
  if (tw::Button* b = panel->selectButton.Get()) {
    b->Press();
  } else {
    panel->SelectPressed();
  }
}

void SimBot::PassRunEndPanels() {
  tw::World& w = tw::World::Get();
  if (ClearPanel* clear = w.FindObjectOfType<ClearPanel>(); clear != nullptr && !clear->closed()) {
    tw::GameObject* ok = clear->okButton.Get();
    if (tw::Button* b = ok != nullptr ? ok->GetComponent<tw::Button>() : nullptr) {
      b->Press();
    } else {
      clear->OKPressed();
    }
  }
  if (GameoverPanel* over = w.FindObjectOfType<GameoverPanel>(); over != nullptr && !over->closed()) {
    tw::GameObject* ok = over->OKButton.Get();
    if (tw::Button* b = ok != nullptr ? ok->GetComponent<tw::Button>() : nullptr) {
      b->Press();
    } else {
      over->OKPressed();
    }
  }
}

void SimBot::OnDisable() {
  if (wander) tw::Input::State().SetControllerAxes(0, 0);
}
