#pragma once

/// Registers the weapon and projectile components with the engine's component registry.
void RegisterWeaponComponents();
