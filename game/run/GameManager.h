#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"  // Joystick.h needs it complete for its settings
#include "engine/ui/Joystick.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/pickups/EXP.h"
#include "game/feedback/EffectManager.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyData.h"
#include "game/enemies/EnemyRun.h"
#include "game/panels/PanelRun.h"
#include "game/pickups/PickupRun.h"
#include "game/player/PlayerRun.h"
#include "game/enemies/EnemySpawner.h"
#include "game/player/Player.h"
#include "game/player/PlayerData.h"
#include "game/enemies/StageData.h"
#include "game/pickups/ActiveItemPool.h"
#include "engine/ui/Image.h"
#include "engine/schedule/Routine.h"
#include "game/relics/Relic.h"
#include "game/profile/DataManager.h"
#include "game/relics/RelicData.h"
#include "game/run/RunSnapshot.h"
#include "game/weapons/WeaponRun.h"

/// The hub of one run, on an object of "GameScene". On creation it picks the stage of the
/// selected map; when first updated it builds the run (stat sheet, player, map tiles) and becomes
/// DataManager.gameManager and the current run of every actor's interface (EnemyRun, WeaponRun,
/// PlayerRun, PickupRun, PanelRun), through which the in-run objects reach it without including
/// it. Every frame it runs the clock, the clear check, movement, regeneration, the camera, the
/// endless map and level-ups. Its parts live beside their concern in GameManager*.cpp.
class GameManager : public tw::Component,
                    public EnemyRun,
                    public WeaponRun,
                    public PlayerRun,
                    public PickupRun,
                    public PanelRun {
 public:
  /// Seconds of run time after which the map is cleared.
  static inline int clearTime = 1200;
  /// The clear time while debug mode is on.
  static constexpr float debugClearTime = 10;
  /// Distances from the holder past which a map tile is carried to the far side of the block.
  static constexpr float kWrapX = 40;
  static constexpr float kWrapY = 30;
  /// Whether the last run that started was cleared; kept after its scene is gone, for the
  /// simulator's report.
  static inline bool lastRunCleared = false;

  // --- Template settings: data holders and scene objects ---
  tw::Ref<StageData> stageData;
  /// The named enemy templates the stage schedules name.
  tw::Ref<EnemyData> enemyData;
  /// The one generic enemy object the enemy pool is made of.
  tw::TemplateRef monsterPrefab;
  /// The experience gem the gem pool is made of.
  tw::TemplateRef EXPPrefab;
  /// Blood splashes and flame bursts.
  tw::Ref<EffectManager> effectManager;
  tw::Ref<PlayerData> playerData;
  tw::Ref<tw::Camera> camera;
  /// Parent of every panel.
  tw::Ref<tw::GameObject> uiCanvas;
  tw::Ref<tw::Joystick> joyStick;
  /// The player's holder: moving the player moves it.
  tw::Ref<tw::GameObject> playerParent;
  tw::Ref<tw::GameObject> enemyParent;
  tw::Ref<tw::GameObject> relicBoxParent;
  tw::Ref<tw::GameObject> relicParent;
  /// Parent of the 3 x 3 map tiles.
  tw::Ref<tw::GameObject> mapTile;
  /// The experience bar's fill, scaled in x by the fraction collected.
  tw::Ref<tw::GameObject> EXPBar;
  tw::Ref<tw::Text> timer;
  tw::Ref<tw::Text> levelText;
  tw::Ref<tw::Text> goldText;
  tw::Ref<tw::Text> debugButtonText;
  /// The HUD buttons bound to ToggleDebug and BackPressed.
  tw::Ref<tw::Button> debugButton;
  tw::Ref<tw::Button> pauseButton;
  /// Panels made under uiCanvas. A scene without a panel's template logs its moment (and the
  /// clear and the death go back to the main menu).
  tw::TemplateRef pauseCanvas;
  tw::TemplateRef upgradeCanvas;
  tw::TemplateRef relicCanvas;
  tw::TemplateRef clearPanel;
  tw::TemplateRef gameoverPanel;
  /// Local position of the centre tile.
  float mapCenterX = 0;
  float mapCenterY = 0;
  float itemCool = 30;
  /// Plays the stage music (looping) and the run's sound effects.
  tw::Ref<tw::AudioSource> musicSource;
  tw::Ref<tw::AudioSource> soundSource;
  // --- Template settings: loot (containers, item slots, relic boxes, relics) ---
  tw::Ref<RelicData> relicData;
  /// A relic box (tagged "RelicBox") and the pointer arrow whose first child is the graphic.
  tw::TemplateRef relicBoxPrefab;
  tw::TemplateRef arrowPrefab;
  /// The bomb item's blast (a projectile) and the poison item's weapon.
  tw::TemplateRef bombPrefab;
  tw::TemplateRef poisonWeaponPrefab;
  /// The two HUD item slots: slot 2 shows the older item, slot 1 the newer.
  tw::Ref<tw::Button> item1Button;
  tw::Ref<tw::Button> item2Button;
  /// The four item pictures that travel between the slots.
  std::vector<tw::Ref<tw::Image>> itemImages;
  /// Containers placed at run start.
  int initialItem = 10;
  /// Gold a relic box pays (before the run's gold factor) when the chest has nothing left to offer.
  int emptyChestGold = 50;
  TW_SETTINGS(stageData, enemyData, monsterPrefab, playerData, camera, uiCanvas, joyStick, playerParent, enemyParent, relicBoxParent,
              relicParent, mapTile, EXPBar, timer, levelText, goldText, debugButtonText, debugButton, pauseButton,
              pauseCanvas, upgradeCanvas, relicCanvas, clearPanel, gameoverPanel, mapCenterX, mapCenterY, itemCool,
              musicSource, soundSource, EXPPrefab, effectManager, relicData, relicBoxPrefab, arrowPrefab, bombPrefab,
              poisonWeaponPrefab, item1Button, item2Button, itemImages, initialItem, emptyChestGold)

  // --- Run state ---
  /// The stage of the selected map, and its map tile template.
  tw::Ref<EnemySpawner> spawner;
  tw::TemplateRef tilePrefab;
  /// The character of the run, a child of playerParent.
  tw::Ref<Player> player;
  /// Tile 3 * column + row; column and row 0 are left and bottom.
  std::array<tw::Ref<tw::GameObject>, 9> maps;
  float mapWidth = 0;
  float mapHeight = 0;
  /// Seconds of game time since the run started.
  float timeElapsed = 0;
  /// Gold gained in the run.
  float goldGot = 0;
  /// World position of the nearest enemy; (0, 0) means none.
  tw::Vector2 closestPoint;
  /// The kind of the enemy whose touch came last (room made at load), booked as a fall's cause.
  std::string lastTouchedBy_;
  /// The clear has been raised.
  bool cleared = false;
  /// The one open choice panel (level-up or relic chest); a destroyed one counts as none.
  tw::Ref<tw::GameObject> popup;
  /// Half extents of the view less a margin.
  float cameraWidth = 0;
  float cameraHeight = 0;

  // --- Enemies (GameManagerEnemies.cpp) ---
  /// Size of the enemy pool.
  static constexpr int MAXENEMY = 600;
  /// Non-boss enemies farther than this from the holder go straight back to the pool.
  static constexpr float kRecycleDistance = 20;
  /// Free enemies, and the active ones in spawning order.
  std::vector<tw::Ref<Enemy>> spawnPool;
  std::vector<tw::Ref<Enemy>> monsters;

  // --- Experience gems (GameManagerPickups.cpp) ---
  /// Size of the gem pool. Past it, new experience merges into gems already lying there.
  static constexpr int MAXEXP = 500;
  /// A full pool merges into one of this many oldest gems.
  static constexpr int kMergeOldest = 10;
  /// Free gems, and those lying or flying, oldest first.
  std::vector<tw::Ref<EXP>> EXPspawnPool;
  std::vector<tw::Ref<EXP>> EXPs;
  /// Empties the gem pool and makes MAXEXP fresh inactive gems.
  void ResetEXPPool();
  /// Collects a pickup that reached the character: gold pays, a gem goes back to the pool.
  void ItemGot(Item* i) override;
  /// The worth of the one gem a kill of worth `v` drops, or 0 for none: up to 1, a gem of 1 with
  /// chance v; up to 10, a gem of 10 with chance v / 10; above, one gem of v. On average a kill
  /// yields v.
  static float DropValue(float v);

  // --- Consumable items (GameManagerItems.cpp) ---
  /// Seconds until the next container.
  float itemCurrentCool = 0;
  /// Where each of itemImages is: 0 hidden and free, 1 in slot 1, 2 in slot 2, 3 leaving.
  std::array<int, 4> itemImagesPosition{};
  tw::Ref<tw::GameObject> bombObject;
  tw::Ref<tw::GameObject> poisonWeapon;
  tw::Ref<ActiveItemPool> itemPool;
  /// The items in the slots, oldest first.
  std::vector<Item::ItemKind> itemOwned;
  /// Length of every slot animation.
  static constexpr float itemAnimationDuration = 0.25f;
  /// The slots are idle: false while a slot animation runs (and no consumable can be picked up).
  bool itemAvailable = true;
  /// Seconds of game time the bomb's blast lasts, and the poison weapon is lent.
  static constexpr float kBombSeconds = 1;
  static constexpr float kPoisonSeconds = 7;
  /// Health one meat gives.
  static constexpr float kMeatHeal = 30;
  /// Places the first containers and makes the bomb and the poison weapon.
  void ResetItems();
  /// One container 10 to 19 units from the player; none when all are in play.
  void SpawnItem();
  /// A consumable picked up goes into the slots; a third one uses the oldest at once.
  void AddItemToQueue(Item* item);
  /// Slot 1 (the newer item) and slot 2 (the older).
  void Item1Pressed();
  void Item2Pressed();
  void UseItem(int index);
  void DoMagnet();
  void DoBomb();
  void EndBomb();
  void DoPoison();
  void DoMeat();
  /// Moves an item picture between slots (0 centre, 1, 2, 3 leaving); `sprite` only for 0.
  void MoveItemImage(const tw::Sprite* sprite, int from, int to);
  void EnableItem();
  tw::Routine SetItemImagePositionZero(int index);
  /// The picture a container shows for a kind (its activeItemSprites), or null.
  const tw::Sprite* ItemSprite(Item::ItemKind kind) const;

  // --- Relic boxes and pointer arrows (GameManagerRelics.cpp) ---
  /// Size of the relic box pool and of the arrow pool.
  static constexpr int MAXRELIC = 20;
  /// Free boxes, and those on the ground in the order they were dropped.
  std::vector<tw::Ref<tw::GameObject>> relicBoxPool;
  std::vector<tw::Ref<tw::GameObject>> relicBoxes;
  std::vector<tw::Ref<tw::GameObject>> relicArrowPool;
  void ResetRelicBox();
  /// The character touched a box: the chest opens unless a panel is open (the box then stays).
  void GetRelicBox(tw::GameObject* box) override;
  /// Where a ray from the middle of the view at angle theta leaves the view (cameraWidth,
  /// cameraHeight), relative to the middle.
  tw::Vector3 EdgeOfView(float theta) const;
  /// Every off-screen box gets an arrow at the edge of the view pointing at it.
  void UpdateRelicArrows();
  /// A panel may open: the player is alive and the map is not cleared.
  bool CanOpenPanel() const;
  /// Opens an in-run panel by name for a picture of it: "levelup", "relic", "pause", "gameover"
  /// (no revive left), "revive" (a free revive left) or "clear". False for any other name.
  bool OpenPanelNamed(std::string_view panel);

  // --- Relics (GameManagerRelics.cpp) and evolutions (GameManagerEvolution.cpp) ---
  /// Relics taken in the run, one object per take, in the order taken.
  std::vector<tw::Ref<Relic>> relicsOwned;
  /// Applies a relic the chest granted: a level of a relic with its effect, or for the
  /// evolution placeholder (kind Nothing) the evolution into its weaponKind.
  void GetRelic(const Relic* r) override;
  /// Makes the HUD icons of the relics while the run loads: for each kind, as many as it has
  /// levels, switched off under a hidden holder; taking a relic moves one under relicParent.
  void MakeRelicIcons();
  tw::Ref<tw::GameObject> relicIconHolder_;
  std::vector<tw::Ref<tw::GameObject>> relicIconSpares_;
  /// The first owned object of a kind, or null.
  Relic* OwnedRelic(RelicKind kind) const;

  /// Loot counted for the simulator's report (RunSnapshot.h).
  using LootCounts = ::LootCounts;
  LootCounts loot;
  /// What the player held when the run last ended (GameManagerClock.cpp).
  using RunSnapshot = ::RunSnapshot;
  static RunSnapshot& lastRun();
  /// The shop's level of an upgrade as the run of the current selection uses it (none in the
  /// daily run).
  static int UpgradeLevel(DataManager::UpgradeName u);
  void SnapshotRun();
  /// Some owned relic is of this kind.
  bool hasRelic(RelicKind kind) const;
  /// A single-weapon evolution of `kind` may be offered: the player holds that weapon at its
  /// highest level, the kind has a rule with a relic, and that relic is owned.
  bool CanUpgradeWeapon(WeaponKind kind) const override;
  /// A two-weapon evolution into `kind` may be offered: the player holds both of the rule's
  /// weapons at their highest levels and the rule's relic, if it names one, is owned.
  bool CanUpgradeToThis(WeaponKind kind) const override;

  // --- The run's stat sheet (GameManagerStats.cpp) ---
  float projectileSize = 1;
  float projectileSpeed = 1;
  int projectileNumber = 0;
  float damageGot = 1;
  int playerArmor = 0;
  float expAdjust = 1;
  float damageAdjust = 1;
  int penetrateAdjust = 0;
  float heal = 0;
  float projectileDuration = 1;
  float vampiric = 0;
  float coolAdjust = 1;
  int criticalProbability = 0;
  float criticalDamage = 1;
  float goldAdjust = 1;
  float itemArea = 1;
  float enemySpeed = 1;
  float enemyHP = 1;
  int adContinueRest = 2;
  int reviveRest = 0;
  int rerollRest = 0;
  int skipRest = 0;
  float luck = 0;
  float knuckBackAdjust = 1;

  // --- The clock and the run's ends (GameManagerClock.cpp) ---
  /// "mm:ss" of whole seconds into `out` (reusing its storage).
  static void FormatClock(float seconds, std::string& out);
  /// The map is cleared: the music stops, the clear panel opens.
  void ClearGame();
  /// The player's health reached 0: the music pauses and the game-over panel opens.
  void PlayerDied() override;
  /// Flips debug mode (10 s clear, no death) and relabels the debug button.
  void ToggleDebug();

  // --- Pausing (GameManagerPanels.cpp) ---
  /// The pause button: opens the pause menu.
  void BackPressed();
  /// The window lost the focus or the game went to the background: opens the pause menu unless
  /// the run already stands still (a panel is open) or the pause menu is open.
  void FocusLost();
  /// The lost focus taken in the frame's input step.
  void FocusLostNow();
  bool focusLostPending_ = false;
  /// True while the run is in play: no panel open, not paused, fading, cleared or dead; the back
  /// key then opens the pause menu.
  bool CanPause() const;
  /// The pause menu BackPressed opened last; gone once it closed.
  tw::Ref<tw::GameObject> pauseMenu;
  /// The pause menu is up or fading out (the run keeps its menu switched off once it closed).
  bool PauseMenuOpen() const;

  // --- Controls (GameManagerControls.cpp) ---
  /// The touch stick as the settings have it (fixed or floating, its dead zone).
  void ApplyControlSettings();
  /// A controller lost in play pauses the run (at once, or as soon as the open panel closes).
  void ReadControllerLoss();
  /// The keys printed under the item slots, following the bindings and the pad family.
  void ShowControlLabels();
  bool padLostPending_ = false;
  uint32_t shownLabels_ = 0;

  // --- Gold (GameManagerPickups.cpp) ---
  /// Gold picked up or chosen, times the run's gold factor.
  void GetGold(int gold) override;
  /// The run's gold picked up so far, booked and shown on the HUD as `gold` (the layout check
  /// shows the widest amount).
  void ShowGoldGot(float gold);

  // --- Music and sound (GameManagerSound.cpp) ---
  void PlayMusic();
  void PauseMusic();
  void ResumeMusic() override;
  /// A sound effect over what the run's effect player sounds.
  void PlaySound(std::string_view clip) override;
  /// A sound effect that replaces what the run's effect player sounded.
  void PlayEffect(std::string_view clip);
  void StopMusic() override;

  // --- Spawning and the enemy step (GameManagerEnemies.cpp) ---
  /// Spawns what the stage schedule says fell due since the previous frame.
  void SpawnEnemy();
  /// One enemy of entry `data` on the ellipse around the player, 7 in 10 ahead of its heading.
  void Spawn(const tw::GameObject& prefab, const SpawnData& data);
  /// One group of `number` enemies packed in a hexagon walk on one side of the player, all
  /// walking in parallel to the far side. Slow members walk at double speed.
  void SpawnGroup(const tw::GameObject* prefab, const SpawnData& data, int number);
  /// The enemy step: every active enemy walks (or is pushed back), the nearest one within reach
  /// sets closestPoint, and non-boss enemies beyond kRecycleDistance return to the pool.
  void MoveEnemies();
  /// Returns an enemy to the pool; it counts as killed. A boss leaves a relic box.
  void MonsterDead(Enemy* e) override;
  /// At a revive, every live enemy within kReviveClearRadius of the player is put back to that
  /// distance on the line it came along and knocked back from there (bosses too), with a flash.
  void ClearAroundRevive() override;
  static constexpr float kReviveClearRadius = 9.0f;
  /// Empties the enemy pool and makes MAXENEMY fresh inactive enemies under enemyParent.
  void ResetMonsterPool();
  /// Gems (GameManagerPickups.cpp) and relic boxes (GameManagerRelics.cpp) of a dead enemy.
  void GenerateExp(Enemy* e) override;
  void GenerateRelicBox(Enemy* e);

  // --- What the run's actors read of it (GameManagerLinks.cpp) ---
  EnemyFactors FactorsForEnemies() const override;
  Player* PlayerOfRun() const override { return player.Get(); }
  void PlayerTouchedBy(const Enemy& e) override;
  EffectManager* EffectsOfRun() const override { return effectManager.Get(); }
  WeaponFactors FactorsForWeapons() const override;
  tw::Vector2 FacingOfPlayer() const override;
  tw::Vector3 HolderPosition() const override;
  tw::Vector2 ClosestEnemyPoint() const override { return closestPoint; }
  PlayerFactors FactorsForPlayer() const override;
  tw::GameObject* LentWeapon() const override;
  float ExpFactor() const override { return expAdjust; }
  bool ItemSlotsIdle() const override { return itemAvailable; }
  ActiveItemPool* ContainerPool() const override { return itemPool.Get(); }
  void ContainerOpened() override { loot.containersOpened += 1; }
  int RestOf(Allowance allowance) const override;
  void UseOne(Allowance allowance) override;
  float GoldFactor() const override { return goldAdjust; }
  RunSheet SheetOfRun() const override;
  RelicData* RelicDataOfRun() const override { return relicData.Get(); }
  const std::vector<tw::Ref<Relic>>& OwnedRelics() const override { return relicsOwned; }

  // --- The frame (GameManager.cpp) ---
  /// The movement direction of the frame from the axes and the joystick: longer than 1 is scaled
  /// to 1 (to (0, 0) when too short to have a direction); 1 or less is kept, so a half-deflected
  /// stick walks at half speed.
  static tw::Vector2 MoveInput(float horizontal, float vertical);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Building the run (GameManager.cpp, GameManagerLinks.cpp).
  void GameStart();
  /// Names this driver the run of DataManager and of every actor's interface.
  void LinkActors();
  // The stat sheet and the character made with it (GameManagerStats.cpp).
  void SetUpgrade();
  void ResetPlayer();
  void SetCharacterAdjust();
  void SetMapAdjust();
  // The endless map (GameManagerMap.cpp).
  void ResetMap();
  void WrapMap(float h, float v);
  // Level-ups and panels (GameManagerPanels.cpp).
  void LevelUp();
  /// The HUD's level badge in the language of the moment.
  void ShowLevel(int shown);
  std::string levelLabel_;
  /// Opens the relic chest over the whole canvas, or pays emptyChestGold when it would offer
  /// nothing.
  void OpenRelicChest();
  /// Opens a panel under uiCanvas; null when its template is missing.
  tw::GameObject* OpenPanel(const tw::TemplateRef& panel);
  /// Back to the main menu when a scene has no clear or game-over panel (GameManagerClock.cpp).
  void ReturnToMainMenu();

  /// Takes the first free enemy, activates it and lists it as active; null when none is free.
  Enemy* TakeEnemy();
  int PlayerLevel() const;
  std::vector<Enemy*> farEnemies_;
  /// The pending hide of each leaving item picture (0: none).
  std::array<tw::RoutineId, 4> itemImageHide_{};
  /// Key and controller presses of the two item slots.
  void ReadItemKeys();

  int shownSeconds_ = -1;
  std::string clockText_;

  // The level-up panel, made switched off while the run loads and opened again at each
  // level-up, so that a level-up allocates nothing.
  void MakeLevelUpPanel();
  tw::GameObject* OpenLevelUpPanel();
  tw::Ref<tw::GameObject> levelUpPanel_;
  /// The relic chest, made while the run loads and switched on for each chest (as the level-up
  /// panel is).
  void MakeRelicPanel();
  /// Switches the kept chest on (or makes one from its template) and makes it the popup.
  tw::GameObject* OpenRelicPanel();
  tw::Ref<tw::GameObject> relicPanel_;

  // The pause menu, the game-over panel and the clear panel (GameManagerPanels.cpp), made
  // switched off while the run loads and opened again each time, as the level-up panel is.
  void MakeRunEndPanels();
  /// Switches the kept panel on over the canvas and opens it, or makes one from its template when
  /// there is none to reuse; null when the template has been taken away.
  template <class Panel>
  tw::GameObject* OpenKept(const tw::Ref<tw::GameObject>& kept, const tw::TemplateRef& panel);
  /// Each shows its kept panel as a fresh one, or makes one from its template.
  tw::GameObject* OpenPauseMenu();
  tw::GameObject* OpenGameoverPanel();
  tw::GameObject* OpenClearPanel();
  tw::Ref<tw::GameObject> pauseMenu_;
  tw::Ref<tw::GameObject> gameoverPanel_;
  tw::Ref<tw::GameObject> clearPanel_;
  /// Weapons and relic takes the run snapshot has room for before it grows.
  static constexpr size_t kSnapshotRoom = 64;
};
