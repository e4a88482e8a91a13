#pragma once

/// Registers the profile layer's components with the engine's component registry.
void RegisterProfileComponents();
