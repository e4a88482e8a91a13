#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Template.h"
#include "game/profile/GameKinds.h"

class DataManager;
namespace tw {
class GameObject;
class Transform;
}  // namespace tw

/// The character shown on a front-end screen (loading screen, results): a copy of the character's
/// run template, standing still as a picture, never playing.
namespace CharacterFigure {

/// The last template of the list whose Player is of this kind, or null.
const tw::Template* LastOfKind(const std::vector<tw::TemplateRef>& characters, PlayerKind kind);
/// The selected hero's figure: a mod's hero template when one is selected, else LastOfKind.
const tw::Template* Of(const std::vector<tw::TemplateRef>& characters, const DataManager& dm);

/// Makes the template under `parent`, plays `state`, places it at `position` with `scale` on both
/// screen axes and hides its children "HPBar" and "HPBarBackground". Its colliders are switched
/// off, as a picture touches nothing. Null when `figure` is null.
tw::GameObject* Show(const tw::Template* figure, tw::Transform* parent, std::string_view state, tw::Vector3 position,
                     float scale);

}  // namespace CharacterFigure
