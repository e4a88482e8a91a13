/*
 * Picks the template of the selected hero and makes a motionless copy of it for a screen. Of tries
 * the template name stored in DataManager and falls back to LastOfKind, which searches a list by
 * player kind. Either may give null, which Show accepts and answers with null, so the calls can be
 * chained without a check between them.
 */
#include "game/screens/CharacterFigure.h"

#include <vector>

#include "engine/physics/CircleCollider.h"
#include "engine/render/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/player/PlayerData.h"
#include "game/profile/DataManager.h"

namespace CharacterFigure {

const tw::Template* Of(const std::vector<tw::TemplateRef>& characters, const DataManager& dm) {
  // A stored name that matches no template is not an error here; the search by kind below still
  // runs.
  if (!dm.selectedCharacterTemplate.empty()) {
    if (const tw::Template* t = tw::Templates::Find(dm.selectedCharacterTemplate)) return t;
  }
  return LastOfKind(characters, dm.selectedCharacterKind);
}

const tw::Template* LastOfKind(const std::vector<tw::TemplateRef>& characters, PlayerKind kind) {
  const tw::Template* found = nullptr;
  // There is no early exit, so a later match replaces an earlier one: if the first and third
  // templates share the kind, the third is returned.
  for (const tw::TemplateRef& ref : characters) {
    const tw::Template* t = ref.Get();
    if (t == nullptr) continue;
    // The kind is read from the template's settings, so no object has to be made just to look at
    // it.
    const nlohmann::json& player = PlayerData::PlayerSettings(*t);
    if (!player.contains("playerKind")) continue;
    try {
      if (player["playerKind"].get<PlayerKind>() == kind) found = t;
    } catch (const std::exception&) {
      // A template with a bad kind is reported by the settings reader when it is made.
    }
  }
  return found;
}

tw::GameObject* Show(const tw::Template* figure, tw::Transform* parent, std::string_view state, tw::Vector3 position,
                     float scale) {
  if (figure == nullptr) return nullptr;
  tw::GameObject* o = tw::Templates::Instantiate(figure, parent);
  if (o == nullptr) return nullptr;
  if (tw::Animator* a = o->GetComponent<tw::Animator>()) a->Play(state, true);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalScale({scale, scale, 1});
  std::vector<tw::CircleCollider*> colliders;
  o->GetComponentsInChildren(colliders, true);
  for (tw::CircleCollider* c : colliders) c->SetEnabled(false);
  // Only direct children are looked at; a bar nested deeper would stay visible.
  for (tw::Transform* child : o->transform().children()) {
    const std::string& name = child->gameObject().name();
    if (name == "HPBar" || name == "HPBarBackground") child->gameObject().SetActive(false);
  }
  return o;
}

}  // namespace CharacterFigure
