#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace closerange_test {

/// A quiet run (no schedule, no enemies, no weapons) in which one close-range weapon is taken
/// from its shipped template, the way the player takes it.
class CloseRange : public enemy_test::QuietRun {
 protected:
  template <class W = Weapon>
  W* Take(GameManager& gm, const std::string& name) {
    tw::GameObject* o = tw::Templates::Instantiate(name, &gm.playerParent->transform());
    EXPECT_NE(o, nullptr) << name;
    W* w = o != nullptr ? o->GetComponent<W>() : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  static void Face(tw::Vector2 v) { ThePlayer().lastDirection = {v.x, v.y, 0}; }

  /// One projectile handed out, with the game time it left at.
  struct Launch {
    tw::GameObject* obj;
    double at;
  };

  /// Watches a weapon's hand-outs frame by frame: a projectile that newly appears in its
  /// `projectiles` list counts as one launch.
  class Watcher {
   public:
    explicit Watcher(const Weapon& w) : w_(w) {}
    void Frame() {
      tw::Engine::Frame();
      Look();
    }
    /// Notes the launches of the frame just run.
    void Look() {
      std::set<const tw::GameObject*> now;
      for (const auto& r : w_.projectiles) {
        if (tw::GameObject* o = r.Get()) {
          now.insert(o);
          if (seen_.count(o) == 0) launches.push_back({o, tw::Time::time});
        }
      }
      seen_ = std::move(now);
    }
    void Frames(int n) {
      for (int i = 0; i < n; ++i) Frame();
    }
    std::vector<Launch> launches;

   private:
    const Weapon& w_;
    std::set<const tw::GameObject*> seen_;
  };
};

}  // namespace closerange_test
