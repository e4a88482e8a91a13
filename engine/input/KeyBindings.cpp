/*
 * Maps actions to keys, and both to the names shown and stored. Two constant tables, indexed by
 * the enum values, supply key names, action names, default keys and controller buttons. Bind and
 * FromKeys are the ways to change bindings key by key or all at once, and both refuse reserved
 * keys and duplicates. The label functions pass the table names through the localisation tables.
 */
#include "engine/input/KeyBindings.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/Localization.h"

namespace tw {
namespace {

// Rows must stand in the order of the Key enum, because KeyName uses the key's value as an index.
// The assertion below checks only the number of rows, so a new key needs its row at the matching
// place.
constexpr std::pair<Key, std::string_view> kKeyNames[] = {
    {Key::Left, "Left"},   {Key::Right, "Right"},   {Key::Up, "Up"},     {Key::Down, "Down"},
    {Key::W, "W"},         {Key::A, "A"},           {Key::S, "S"},       {Key::D, "D"},
    {Key::Escape, "Escape"}, {Key::Enter, "Enter"}, {Key::Space, "Space"}, {Key::Backspace, "Backspace"},
    {Key::Tab, "Tab"},     {Key::F11, "F11"},       {Key::LeftAlt, "Left Alt"}, {Key::RightAlt, "Right Alt"},
    {Key::Q, "Q"},         {Key::E, "E"},           {Key::PadLeftShoulder, "LB"}, {Key::PadRightShoulder, "RB"},
    {Key::B, "B"},         {Key::C, "C"},           {Key::F, "F"},       {Key::G, "G"},
    {Key::H, "H"},         {Key::I, "I"},           {Key::J, "J"},       {Key::K, "K"},
    {Key::L, "L"},         {Key::M, "M"},           {Key::N, "N"},       {Key::O, "O"},
    {Key::P, "P"},         {Key::R, "R"},           {Key::T, "T"},       {Key::U, "U"},
    {Key::V, "V"},         {Key::X, "X"},           {Key::Y, "Y"},       {Key::Z, "Z"},
    {Key::Num0, "0"},      {Key::Num1, "1"},        {Key::Num2, "2"},    {Key::Num3, "3"},
    {Key::Num4, "4"},      {Key::Num5, "5"},        {Key::Num6, "6"},    {Key::Num7, "7"},
    {Key::Num8, "8"},      {Key::Num9, "9"},
    {Key::LeftShift, "Left Shift"}, {Key::RightShift, "Right Shift"},
    {Key::LeftCtrl, "Left Ctrl"},   {Key::RightCtrl, "Right Ctrl"},
    {Key::F1, "F1"},       {Key::F2, "F2"},         {Key::F3, "F3"},     {Key::F4, "F4"},
    {Key::F5, "F5"},       {Key::F6, "F6"},         {Key::F7, "F7"},     {Key::F8, "F8"},
    {Key::F9, "F9"},       {Key::F10, "F10"},       {Key::F12, "F12"},
};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count), "every key has a name");

struct ActionInfo {
  // `name` is the untranslated text for the player; `id` is the stored form and also the end of
  // the "Action_" term.
  std::string_view name, id;
  Key key;
  std::string_view xbox, playStation;
};
// Rows follow the Action enum, as Info and the constructor index by it.
constexpr ActionInfo kActionInfo[] = {
    {"Move up", "MoveUp", Key::W, "Stick, d-pad", "Stick, d-pad"},
    {"Move down", "MoveDown", Key::S, "Stick, d-pad", "Stick, d-pad"},
    {"Move left", "MoveLeft", Key::A, "Stick, d-pad", "Stick, d-pad"},
    {"Move right", "MoveRight", Key::D, "Stick, d-pad", "Stick, d-pad"},
    {"Item slot 1", "Item1", Key::E, "RB", "R1"},
    {"Item slot 2", "Item2", Key::Q, "LB", "L1"},
    {"Pause", "Pause", Key::P, "Start", "Options"},
    {"Confirm", "Confirm", Key::Space, "A", "Cross"},
    {"Back", "Back", Key::Backspace, "B", "Circle"},
};
static_assert(std::size(kActionInfo) == KeyBindings::kActions, "every action is described");

// The term `prefix` + the letters and digits of `id`, in the chosen language; `shown` when the
// tables have no such term.
std::string Translated(std::string_view prefix, std::string_view id, std::string_view shown) {
  // Spaces and punctuation are dropped to form the term: "Key_" with "Left Shift" gives
  // "Key_LeftShift", and "Pad_" with "Stick, d-pad" gives "Pad_Stickdpad".
  std::string term(prefix);
  for (const char c : id) {
    // The cast matters: isalnum is undefined for a negative char other than EOF.
    if (std::isalnum(static_cast<unsigned char>(c))) term.push_back(c);
  }
  return Localization::Has(term) ? Localization::Get(term) : std::string(shown);
}

// An action out of range, Action::Count included, reads the last row instead of running past the
// table.
const ActionInfo& Info(Action a) { return kActionInfo[std::min(static_cast<size_t>(a), KeyBindings::kActions - 1)]; }

}  // namespace

KeyBindings::KeyBindings() {
  for (size_t i = 0; i < kActions; ++i) keys_[i] = kActionInfo[i].key;
}

Action KeyBindings::ActionOf(Key k) const {
  for (size_t i = 0; i < kActions; ++i) {
    if (keys_[i] == k) return static_cast<Action>(i);
  }
  return Action::Count;
}

KeyBindings::Result KeyBindings::Bind(Action a, Key k, Action* holder) {
  const auto i = static_cast<size_t>(a);
  // An action out of range is answered with Reserved too, before it can index `keys_`.
  if (i >= kActions || k >= Key::Count || Reserved(k)) return Result::Reserved;
  // This has to come before the search for a holder, which would otherwise find `a` itself and
  // report its own key as taken.
  if (keys_[i] == k) return Result::Unchanged;
  const Action other = ActionOf(k);
  if (other != Action::Count) {
    // `holder` is written in this case alone; after other results it keeps the caller's value.
    if (holder != nullptr) *holder = other;
    return Result::Taken;
  }
  keys_[i] = k;
  return Result::Bound;
}

Key KeyBindings::Default(Action a) { return Info(a).key; }

bool KeyBindings::FromKeys(const std::array<Key, kActions>& keys, KeyBindings& out) {
  for (size_t i = 0; i < kActions; ++i) {
    if (Reserved(keys[i])) return false;
    // Comparing each key with those before it covers every pair once.
    for (size_t j = 0; j < i; ++j) {
      if (keys[j] == keys[i]) return false;
    }
  }
  // Assigned only after every key has passed, so a refused set leaves no half-changed bindings.
  out.keys_ = keys;
  return true;
}

bool KeyBindings::Reserved(Key k) {
  switch (k) {
    case Key::Left: case Key::Right: case Key::Up: case Key::Down:
    case Key::Escape: case Key::Enter: case Key::Tab: case Key::F11:
    case Key::LeftAlt: case Key::RightAlt:
    case Key::PadLeftShoulder: case Key::PadRightShoulder:
    // Count is no real key; listing it here makes FromKeys refuse it as well.
    case Key::Count:
      return true;
    default:
      return false;
  }
}

std::string_view KeyName(Key k) {
  const auto i = static_cast<size_t>(k);
  // Key::Count and anything above it give "?", which KeyFromName does not accept back.
  return i < std::size(kKeyNames) ? kKeyNames[i].second : std::string_view("?");
}

bool KeyFromName(std::string_view name, Key& out) {
  for (const auto& [k, n] : kKeyNames) {
    // The match is exact, case included; `out` stays as it was when no name fits.
    if (n == name) {
      out = k;
      return true;
    }
  }
  return false;
}

bool KeyFromNameIgnoringCase(std::string_view name, Key& out) {
  for (const auto& [k, n] : kKeyNames) {
    // Equal lengths let the loop below index both strings by `i`, and keep "F1" from matching
    // "F10".
    if (n.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    }
    if (same) {
      out = k;
      return true;
    }
  }
  return false;
}

std::string_view ActionName(Action a) { return Info(a).name; }
std::string_view ActionId(Action a) { return Info(a).id; }

std::string_view PadButtonName(Action a, PadFamily f) {
  // PadFamily::None falls to the Xbox column along with Xbox itself.
  return f == PadFamily::PlayStation ? Info(a).playStation : Info(a).xbox;
}

std::string KeyLabel(Key k) { return Translated("Key_", KeyName(k), KeyName(k)); }
std::string ActionLabel(Action a) { return Translated("Action_", ActionId(a), ActionName(a)); }
std::string PadButtonLabel(Action a, PadFamily f) {
  // The term comes from the button, not the action: Item1 looks up "Pad_RB" or "Pad_R1", so rows
  // with the same button text share one translation.
  const std::string_view name = PadButtonName(a, f);
  return Translated("Pad_", name, name);
}

}  // namespace tw
