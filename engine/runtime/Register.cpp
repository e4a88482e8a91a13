/*
 * Enters the engine's own component classes in ComponentRegistry, pairing each class with the
 * string it is registered under. RegisterDemoScene calls this before it registers its scenes.
 */
#include "engine/runtime/Register.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Joystick.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TileMap.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace tw {

// A new engine component needs its own line here to be known by name. Components added by type, as
// BuildDemo does with DemoDriver, work without an entry.
void RegisterEngineComponents() {
  // The strings repeat the class names by hand, so renaming a class leaves its registered name as
  // it was until the string is changed too.
  ComponentRegistry::Add<CircleCollider>("CircleCollider");
  ComponentRegistry::Add<Camera>("Camera");
  ComponentRegistry::Add<SpriteRenderer>("SpriteRenderer");
  ComponentRegistry::Add<Animator>("Animator");
  ComponentRegistry::Add<ParticleSystem>("ParticleSystem");
  ComponentRegistry::Add<TileMap>("TileMap");
  ComponentRegistry::Add<RectTransform>("RectTransform");
  ComponentRegistry::Add<Canvas>("Canvas");
  ComponentRegistry::Add<Image>("Image");
  ComponentRegistry::Add<Text>("Text");
  ComponentRegistry::Add<Button>("Button");
  ComponentRegistry::Add<Slider>("Slider");
  ComponentRegistry::Add<ScrollRect>("ScrollRect");
  ComponentRegistry::Add<VerticalLayoutGroup>("VerticalLayoutGroup");
  ComponentRegistry::Add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  ComponentRegistry::Add<GridLayoutGroup>("GridLayoutGroup");
  ComponentRegistry::Add<Joystick>("Joystick");
  ComponentRegistry::Add<AudioSource>("AudioSource");
}

}  // namespace tw
