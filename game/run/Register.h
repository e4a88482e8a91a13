#pragma once

/// Registers the run's components with the engine's component registry: GameManager, Player,
/// PlayerData, PlayerEnemyCollider, StageData, the stages, Enemy, EnemyData and SimBot, and the
/// weapon and projectile components.
void RegisterCoreComponents();

/// Registers "GameScene" (made from the "GameScene" template, plus the simulator's bot when the
/// command line asked for one). A background load first checks that the template reads and that a
/// character and a map are chosen, and fails with the reason otherwise.
void RegisterGameScene();
