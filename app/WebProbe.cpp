// The browser build's window for its page and for `make web-check` (web/check.mjs): what they cannot
// read from the pixels. It reads, never steers: the check presses keys and clicks the canvas as a
// player does, at the places this reports.
#include <emscripten.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScriptPlayer.h"
#include "engine/core/Localization.h"
#include "engine/core/Screen.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/Game.h"
#include "game/ProfileReport.h"

// A JSON object: "scene"; "panel" (the in-run panel holding the clock, or ""); "live" (enemies,
// gems, projectiles); "frameMs" (the last frames' compute times); with a `button` name or label,
// "button": its rectangle in the game's canvas units (the reference screen stretched along the
// longer side, y upwards; "reference" gives its size), or null while no such button shows; with
// `profile` non-zero, "profile": what `tarnwick profile` prints.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_web_probe(const char* button, int profile) {
  static std::string out;
  nlohmann::json r = nlohmann::json::object();
  r["scene"] = tw::SceneManager::ActiveScene();
  r["panel"] = game::FrozenPanel();
  r["language"] = tw::Localization::Language();
  const game::LiveCounts live = game::CountLive();
  r["live"] = {{"enemies", live.enemies}, {"gems", live.gems}, {"projectiles", live.projectiles}};
  r["frameMs"] = tw::Engine::RecentFrameMs();
  r["reference"] = {tw::Screen::kReferenceWidth, tw::Screen::kReferenceHeight};
  if (button != nullptr && *button != 0) {
    r["button"] = nullptr;
    if (tw::Button* b = FindScriptButton(button)) {
      if (const auto* rect = b->gameObject().GetComponent<tw::RectTransform>(); rect != nullptr && rect->screenRect().w > 0) {
        const tw::Rect s = rect->screenRect();
        r["button"] = {{"x", s.x}, {"y", s.y}, {"w", s.w}, {"h", s.h}};
      }
    }
  }
  if (profile != 0) r["profile"] = ProfileReport();
  out = r.dump();
  return out.c_str();
}

// The scene on show, for the page (its full-screen button shows on the title only).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tw_web_scene() { return tw::SceneManager::ActiveScene().c_str(); }
