#pragma once

/// Registers the front end's components (menus, loading screen, results, audio players) with the
/// engine's component registry.
void RegisterFrontEndComponents();

/// Registers every front-end scene: "MainMenuScene", "CharacterScene", "MapScene",
/// "LoadingScene", "ResultScene", "UpgradeScene", "AchievementScene" and "CollectionScene". Each
/// is built from the template of the same name, so a fuller screen replaces one by its template
/// (or by registering its scene again afterwards).
void RegisterFrontEndScenes();
