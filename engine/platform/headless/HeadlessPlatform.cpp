#include "engine/platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace tw {

namespace {
bool ParseKey(const std::string& name, Key& out) {
  static const std::pair<const char*, Key> names[] = {
      {"left", Key::Left},   {"right", Key::Right}, {"up", Key::Up},         {"down", Key::Down},
      {"w", Key::W},         {"a", Key::A},         {"s", Key::S},           {"d", Key::D},
      {"escape", Key::Escape}, {"enter", Key::Enter}, {"space", Key::Space}, {"backspace", Key::Backspace},
      {"tab", Key::Tab},     {"f11", Key::F11},     {"alt", Key::LeftAlt}};
  for (const auto& [n, k] : names) {
    if (name == n) {
      out = k;
      return true;
    }
  }
  return false;
}
}  // namespace

void HeadlessPlatform::PollEvents() {
  InputState& in = Input::State();
  // Stable so that events of one frame apply in the order they were given.
  std::stable_sort(script_.begin(), script_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  size_t used = 0;
  for (const Event& e : script_) {
    if (e.frame > Time::frameCount) break;
    ++used;
    switch (e.kind) {
      case Event::Kind::KeyDown: in.SetKey(e.key, true); break;
      case Event::Kind::KeyUp: in.SetKey(e.key, false); break;
      case Event::Kind::PointerDown: in.PointerPress(e.point); break;
      case Event::Kind::PointerMove: in.PointerMove(e.point); break;
      case Event::Kind::PointerUp: in.PointerRelease(e.point); break;
      case Event::Kind::Axes: in.SetControllerAxes(e.point.x, e.point.y); break;
      case Event::Kind::Back: in.Back(); break;
      case Event::Kind::Submit: in.Submit(); break;
      case Event::Kind::Navigate: in.Navigate(e.direction); break;
      case Event::Kind::Scroll: in.Scroll(e.point.x); break;
    }
  }
  script_.erase(script_.begin(), script_.begin() + static_cast<std::ptrdiff_t>(used));
}

bool HeadlessPlatform::LoadScript(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool ok = true;
  while (std::getline(lines, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    Event e;
    std::string what, arg;
    if (!(in >> e.frame >> what)) {
      LogError("input script line " + std::to_string(number) + ": expected a frame and an event");
      ok = false;
      continue;
    }
    bool good = true;
    if (what == "key") {
      std::string name;
      good = static_cast<bool>(in >> arg >> name) && (arg == "down" || arg == "up") && ParseKey(name, e.key);
      e.kind = arg == "down" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    } else if (what == "pointer") {
      good = static_cast<bool>(in >> arg);
      if (arg == "down" || arg == "move" || arg == "up") {
        good = good && static_cast<bool>(in >> e.point.x >> e.point.y);
        e.kind = arg == "down" ? Event::Kind::PointerDown
                               : (arg == "move" ? Event::Kind::PointerMove : Event::Kind::PointerUp);
      } else {
        good = false;
      }
    } else if (what == "axes") {
      e.kind = Event::Kind::Axes;
      good = static_cast<bool>(in >> e.point.x >> e.point.y);
    } else if (what == "back") {
      e.kind = Event::Kind::Back;
    } else if (what == "submit") {
      e.kind = Event::Kind::Submit;
    } else if (what == "scroll") {
      e.kind = Event::Kind::Scroll;
      good = static_cast<bool>(in >> e.point.x);
    } else if (what == "nav") {
      e.kind = Event::Kind::Navigate;
      good = static_cast<bool>(in >> arg);
      e.direction = arg == "left" ? NavDirection::Left
                    : arg == "right" ? NavDirection::Right
                    : arg == "up" ? NavDirection::Up
                    : arg == "down" ? NavDirection::Down : NavDirection::None;
      good = good && e.direction != NavDirection::None;
    } else {
      good = false;
    }
    if (!good) {
      LogError("input script line " + std::to_string(number) + ": cannot read \"" + line + "\"");
      ok = false;
      continue;
    }
    script_.push_back(e);
  }
  return ok;
}

}  // namespace tw
