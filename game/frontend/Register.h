#pragma once

/// Registers the front end's selection and shop components (UpgradeData, UpgradeManager,
/// UpgradeButton, CharacterSelect, CharacterSelectButton, MapSelect, MapSelectButton, MenuSound).
void RegisterFrontendComponents();

/// Registers "CharacterScene", "MapScene" and "UpgradeScene", each made from the template of the
/// same name.
void RegisterSelectionScenes();
