#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

enum class Key : uint8_t {
  Left, Right, Up, Down, W, A, S, D,
  Escape, Enter, Space, Backspace, Tab, F11, LeftAlt, RightAlt,
  Q, E,
  /// A game controller's shoulder buttons, held like keys.
  PadLeftShoulder, PadRightShoulder,
  // The rest of the keyboard a player may bind an action to.
  B, C, F, G, H, I, J, K, L, M, N, O, P, R, T, U, V, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  LeftShift, RightShift, LeftCtrl, RightCtrl,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F12,
  Count
};

/// The keyboard actions a player can rebind.
enum class Action : uint8_t { MoveUp, MoveDown, MoveLeft, MoveRight, Item1, Item2, Pause, Confirm, Back, Count };

/// The family of the game controller last connected, for the button names the game shows.
enum class PadFamily : uint8_t { None, Xbox, PlayStation };

/// Which key each action is bound to. A key serves one action at most, and the keys kept for
/// menus and the window (arrows, Enter, Escape, Tab, F11, Alt) and the controller's buttons are
/// never bound: they always work, so no binding can lock a player out of the menus.
class KeyBindings {
 public:
  static constexpr size_t kActions = static_cast<size_t>(Action::Count);
  enum class Result { Bound, Unchanged, Taken, Reserved };

  /// The defaults: W S A D to move, E and Q for the item slots, P to pause, Space to confirm,
  /// Backspace for back.
  KeyBindings();
  Key Get(Action a) const { return keys_[static_cast<size_t>(a)]; }
  /// The action bound to `k`, or Action::Count.
  Action ActionOf(Key k) const;
  /// Binds `k` to `a`. Refused, and nothing changed, when another action holds the key (that
  /// action is written to `holder`) or when the key is kept for menus.
  Result Bind(Action a, Key k, Action* holder = nullptr);
  static Key Default(Action a);
  /// Bindings of `keys` (one per action, in action order) into `out`; false, `out` untouched,
  /// when a key is kept for menus or serves two actions.
  static bool FromKeys(const std::array<Key, kActions>& keys, KeyBindings& out);
  /// A key no action may take.
  static bool Reserved(Key k);
  bool operator==(const KeyBindings&) const = default;

 private:
  std::array<Key, kActions> keys_{};
};

/// How the game names a key to the player ("W", "Space", "Left Shift"); also its stored form.
std::string_view KeyName(Key k);
/// The key of a name KeyName gives; false for anything else.
bool KeyFromName(std::string_view name, Key& out);
/// The same, whatever the case of the letters ("p", "left shift"), for scripts.
bool KeyFromNameIgnoringCase(std::string_view name, Key& out);
/// The action's name for the player ("Move up") and its stored id ("MoveUp").
std::string_view ActionName(Action a);
std::string_view ActionId(Action a);
/// The controller button that does `a` on a pad of family `f` ("A" or "Cross", "LB" or "L1");
/// Xbox names when no pad is known.
std::string_view PadButtonName(Action a, PadFamily f);

// The same names in the player's language, from the "Key_", "Action_" and "Pad_" terms of the
// tables ("Key_Space" -> "Leertaste", "Action_MoveUp", "Pad_Cross" -> "Kreuz"); a name the tables
// do not translate (letters, digits, "LB") shows as it is.
std::string KeyLabel(Key k);
std::string ActionLabel(Action a);
std::string PadButtonLabel(Action a, PadFamily f);

}  // namespace tw
