#pragma once

/// Registers the run's components with the engine's component registry: GameManager, Player,
/// PlayerData, PlayerEnemyCollider, StageData, the stages, Enemy, EnemyData and SimBot, and the
/// weapon and projectile components.
void RegisterCoreComponents();

/// Registers "GameScene" (made from the "GameScene" template, plus the simulator's bot when the
/// command line asked for one). Also registers a small stand-in "MainMenuScene", with a button
/// that starts a run, unless a scene of that name is already registered; registering the real
/// main menu afterwards replaces it.
void RegisterGameScene();
