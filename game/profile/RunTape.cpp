/*
 * Records a run's inputs by step, or feeds recorded ones back in place of the devices. A run calls
 * SceneBuilding, then Begin, then the per-step calls, then End; a tape to be played must be loaded
 * before SceneBuilding, which restores its clock and random state. In playback the event readers
 * share one cursor, which passes over earlier steps, and one mark per event, which keeps it from
 * being used twice. Movement has its own cursor, because it is stored only when it changes.
 */
#include "game/profile/RunTape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"

namespace {
// Room taken as a run starts: a change of movement every step of a 20-minute run and then some,
// and far more presses and keys than a run sees.
constexpr size_t kMoveRoom = 80000;
constexpr size_t kEventRoom = 4096;

// Rounds a vector to the stored form: (0, 0.5) becomes heading 1024 and length 64. Non-finite
// input, or a length that rounds to 0, keeps heading 0, so every standstill compares equal and
// adds no move.
RunTape::Move Quantise(uint32_t step, tw::Vector2 v) {
  RunTape::Move m;
  m.step = step;
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return m;
  const float length = std::min(1.0f, std::sqrt(v.x * v.x + v.y * v.y));
  m.length = static_cast<uint8_t>(std::lround(length * RunTape::kLengths));
  if (m.length == 0) return m;
  constexpr double kTurn = 6.283185307179586;
  long heading = std::lround(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) / kTurn * RunTape::kHeadings);
  // The rounded angle runs from -2048 to 2048. The wrap makes it non-negative, so (0, -1) goes
  // from -1024 to 3072 and both ends of the range meet at 2048.
  heading = ((heading % RunTape::kHeadings) + RunTape::kHeadings) % RunTape::kHeadings;
  m.heading = static_cast<uint16_t>(heading);
  return m;
}

tw::Vector2 Dequantise(const RunTape::Move& m) {
  const float length = static_cast<float>(m.length) / RunTape::kLengths;
  // The four straight headings come out exact: a key or a stick pushed straight walks straight.
  constexpr int kQuarter = RunTape::kHeadings / 4;
  if (m.heading % kQuarter == 0) {
    constexpr float kCos[] = {1, 0, -1, 0};
    constexpr float kSin[] = {0, 1, 0, -1};
    const int q = m.heading / kQuarter;
    return {length * kCos[q], length * kSin[q]};
  }
  const float angle = static_cast<float>(m.heading) * (6.2831853f / RunTape::kHeadings);
  return {length * std::cos(angle), length * std::sin(angle)};
}

const tw::GameObject* RootOf(const tw::GameObject& o) {
  const tw::Transform* t = &o.transform();
  while (t->parent() != nullptr) t = t->parent();
  return &t->gameObject();
}
}  // namespace

RunTape& RunTape::Get() {
  static RunTape tape;
  // The initialiser runs once, on the first call, so the button and UI hooks are set before any
  // caller gets the tape from here.
  static const bool hooked = [] {
    tw::Button::SetPressFilter(&RunTape::FilterPress);
    tw::UISystem::SetAfterInput(&RunTape::PressUIEvents);
    return true;
  }();
  (void)hooked;
  return tape;
}

void RunTape::LoadForPlay(std::vector<Event> events, std::vector<Move> moves, uint32_t steps, const Origin& origin) {
  events_ = std::move(events);
  moves_ = std::move(moves);
  playSteps_ = steps;
  origin_ = origin;
  loaded_ = true;
}

void RunTape::SceneBuilding() {
  if (loaded_) {
    tw::Time::time = origin_.time;
    tw::Time::unscaledTime = origin_.unscaledTime;
    tw::Time::deltaTime = origin_.deltaTime;
    tw::Time::unscaledDeltaTime = origin_.unscaledDeltaTime;
    tw::Time::timeScale = origin_.timeScale;
    // The frame count stays the engine's own: the run only ever counts frames from a start.
    tw::Random::Exchange(origin_.random);
    return;
  }
  origin_.time = tw::Time::time;
  origin_.unscaledTime = tw::Time::unscaledTime;
  origin_.deltaTime = tw::Time::deltaTime;
  origin_.unscaledDeltaTime = tw::Time::unscaledDeltaTime;
  origin_.timeScale = tw::Time::timeScale;
  origin_.frameCount = tw::Time::frameCount;
  // The state is read by swapping: a blank one goes in, the current one comes out and is put
  // straight back, so recording does not disturb the run's draws.
  origin_.random = tw::Random::Exchange(tw::Random::State{});
  tw::Random::Exchange(origin_.random);
}

void RunTape::Begin() {
  startFrame_ = tw::Time::frameCount;
  moveAt_ = 0;
  eventAt_ = 0;
  last_ = {};
  botActing_ = false;
  injecting_ = false;
  if (loaded_) {
    // Clearing the flag makes a loaded tape play once; the next run records unless another is
    // loaded.
    loaded_ = false;
    mode_ = Mode::Play;
    // One mark for each event, at the same index as in events_.
    taken_.assign(events_.size(), 0);
    return;
  }
  mode_ = Mode::Record;
  playSteps_ = 0;
  events_.clear();
  moves_.clear();
  events_.reserve(kEventRoom);
  moves_.reserve(kMoveRoom);
}

void RunTape::End() {
  if (mode_ == Mode::Off) return;
  // Steps count from 0, so a run that ends in step 99 lasts 100. This is set before the hook,
  // which may read it.
  if (mode_ == Mode::Record) playSteps_ = Step() + 1;
  if (endHook_ != nullptr) endHook_(*this);
  mode_ = Mode::Off;
  botActing_ = false;
}

// Counted from the frame Begin saw, so the engine's own frame count may differ between recording
// and replay: started at frame 5000, frame 5003 is step 3.
uint32_t RunTape::Step() const { return static_cast<uint32_t>(tw::Time::frameCount - startFrame_); }

void RunTape::Note(const Event& e) {
  // Past the room taken the tape grows: a longer run than any we plan for still replays.
  events_.push_back(e);
}

// Needs events in step order. The cursor stops at the first event of the current step and marks do
// the rest, so kinds may be asked for in any order within a step. An event not taken in its own
// step is skipped for good.
const RunTape::Event* RunTape::TakeNow(Kind kind) {
  const uint32_t step = Step();
  while (eventAt_ < events_.size() && events_[eventAt_].step < step) ++eventAt_;
  for (size_t i = eventAt_; i < events_.size() && events_[i].step == step; ++i) {
    if (events_[i].kind == kind && taken_[i] == 0) {
      taken_[i] = 1;
      return &events_[i];
    }
  }
  return nullptr;
}

// Playback ignores `live` and uses up one event per call. With the tape off, `live` passes through
// unnoted.
bool RunTape::Flag(Kind kind, bool live) {
  if (mode_ == Mode::Play) return TakeNow(kind) != nullptr;
  if (mode_ == Mode::Record && live) {
    Event e;
    e.step = Step();
    e.kind = kind;
    Note(e);
  }
  return live;
}

// `out` is written only when the answer is true.
bool RunTape::Value(Kind kind, bool has, int live, int& out) {
  if (mode_ == Mode::Play) {
    const Event* e = TakeNow(kind);
    if (e == nullptr) return false;
    out = e->value;
    return true;
  }
  if (!has) return false;
  if (mode_ == Mode::Record) {
    Event e;
    e.step = Step();
    e.kind = kind;
    e.value = static_cast<int16_t>(live);
    Note(e);
  }
  out = live;
  return true;
}

tw::Vector2 RunTape::Movement(tw::Vector2 live) {
  if (mode_ == Mode::Off) return live;
  if (mode_ == Mode::Play) {
    // A move holds until the next one: with moves at steps 0 and 40, steps 1 to 39 repeat the
    // first. Moves from steps that were not asked about are caught up with here.
    const uint32_t step = Step();
    while (moveAt_ < moves_.size() && moves_[moveAt_].step <= step) last_ = moves_[moveAt_++];
    return Dequantise(last_);
  }
  const Move m = Quantise(Step(), live);
  if (m.heading != last_.heading || m.length != last_.length) {
    moves_.push_back(m);
    last_ = m;
  }
  // The rounded value steers the recorded run too: a live length of 0.3 is stored as 38 and moves
  // as 0.296875 both times.
  return Dequantise(m);
}

void RunTape::NoteBot(Kind kind, const tw::GameObject* at) {
  if (mode_ != Mode::Record) return;
  Event e;
  e.step = Step();
  e.kind = kind;
  if (at != nullptr && !Address(*at, e)) return;
  Note(e);
}

bool RunTape::NextBotAction(Kind& kind, tw::GameObject*& out) {
  if (mode_ != Mode::Play) return false;
  const uint32_t step = Step();
  while (eventAt_ < events_.size() && events_[eventAt_].step < step) ++eventAt_;
  for (size_t i = eventAt_; i < events_.size() && events_[i].step == step; ++i) {
    const Kind k = events_[i].kind;
    const bool bot = k == Kind::BotPress || k == Kind::BotItem1 || k == Kind::BotItem2 || k == Kind::BotFinish ||
                     k == Kind::BotSelect;
    if (!bot || taken_[i] != 0) continue;
    taken_[i] = 1;
    kind = k;
    // Null is also the normal result for the item slots and the empty chest, so the caller has to
    // go by `kind`.
    out = k == Kind::BotPress || k == Kind::BotFinish ? Resolve(events_[i]) : nullptr;
    return true;
  }
  return false;
}

void RunTape::PressFromTape(tw::Button& button) {
  // FilterPress refuses the run's own buttons during playback unless this is set, so it is held
  // only around the one press.
  injecting_ = true;
  button.Press();
  injecting_ = false;
}

// The climb collects sibling indices from the object up, and the last loop reverses them. The
// third child of the root's second child gives {2, 1}, stored as depth 2 and path {1, 2}.
bool RunTape::Address(const tw::GameObject& o, Event& e) {
  std::array<uint16_t, kMaxDepth> up{};
  int depth = 0;
  const tw::Transform* t = &o.transform();
  while (t->parent() != nullptr) {
    if (depth == kMaxDepth) return false;
    up[static_cast<size_t>(depth++)] = static_cast<uint16_t>(t->GetSiblingIndex());
    t = t->parent();
  }
  const std::string& name = t->gameObject().name();
  // At most 31 characters, so a zero always ends the name for Resolve to find.
  if (name.size() >= static_cast<size_t>(kRootName)) return false;
  e.root.fill('\0');
  std::memcpy(e.root.data(), name.data(), name.size());
  e.depth = static_cast<uint8_t>(depth);
  e.path.fill(0);
  for (int i = 0; i < depth; ++i) e.path[static_cast<size_t>(i)] = up[static_cast<size_t>(depth - 1 - i)];
  return true;
}

// Follows positions, not names, below the root, so it finds the recorded object only while the
// siblings stand in the same order.
tw::GameObject* RunTape::Resolve(const Event& e) {
  const size_t length = std::find(e.root.begin(), e.root.end(), '\0') - e.root.begin();
  tw::GameObject* root = tw::World::Get().Find(std::string_view(e.root.data(), length));
  if (root == nullptr || e.depth > kMaxDepth) return nullptr;
  tw::Transform* t = &root->transform();
  for (int i = 0; i < e.depth; ++i) {
    const int index = e.path[static_cast<size_t>(i)];
    if (index >= t->childCount()) return nullptr;
    t = t->GetChild(index);
  }
  return &t->gameObject();
}

bool RunTape::FilterPress(tw::Button& b) {
  RunTape& tape = Get();
  if (tape.mode_ == Mode::Off) return true;
  if (tape.mode_ == Mode::Play) {
    // The watcher's own presses on the run are ignored; the replay's controls answer.
    return tape.injecting_ || RootOf(b.gameObject())->tag() == kOwnControlsTag;
  }
  Event e;
  e.step = tape.Step();
  // The two kinds are replayed by different routes: Press by PressUIEvents, BotPress through
  // NextBotAction.
  e.kind = tape.botActing_ ? Kind::BotPress : Kind::Press;
  if (Address(b.gameObject(), e)) tape.Note(e);
  return true;
}

void RunTape::PressUIEvents() {
  RunTape& tape = Get();
  if (tape.mode_ != Mode::Play) return;
  // TakeNow marks each event before its object is looked up, so a press whose button is gone is
  // used up and the loop still ends.
  while (const Event* e = tape.TakeNow(Kind::Press)) {
    if (tw::GameObject* o = Resolve(*e)) {
      if (tw::Button* b = o->GetComponent<tw::Button>()) tape.PressFromTape(*b);
    }
  }
}
