#pragma once

namespace tw {

/// Registers every engine component that templates can name: CircleCollider, Camera,
/// SpriteRenderer, Animator, ParticleSystem, TileMap, RectTransform, Canvas, Image, Text, Button,
/// Slider, ScrollRect, VerticalLayoutGroup, HorizontalLayoutGroup, GridLayoutGroup, Joystick and
/// AudioSource. Safe to call more than once.
void RegisterEngineComponents();

}  // namespace tw
