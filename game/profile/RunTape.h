#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace tw {
class Button;
class GameObject;
}  // namespace tw

/// Every input a run consumed, keyed by its step (the frames since the run driver started), taken
/// where the run consumes it: the movement the driver steers by, the keys it reads (pause, the
/// item slots), the buttons pressed on its HUD and panels (by the UI or by the simulator's bot),
/// the choice panels' early presses and repeated confirms, the advert's answer and the focus lost.
/// A run records by default; a replay loads a tape before the run's scene and the run then takes
/// every one of those inputs from the tape and ignores the devices, so the same version, content,
/// seed and settings play the same run again. Recording allocates nothing in play: the room is
/// taken as the run starts.
class RunTape {
 public:
  enum class Mode : uint8_t { Off, Record, Play };
  /// What was consumed. The numbers are the replay file's: add new ones at the end.
  enum class Kind : uint8_t {
    PauseKey = 1,    ///< the back or pause key, in play
    ItemKey1 = 2,    ///< the key of item slot 1 (the newer item)
    ItemKey2 = 3,    ///< the key of item slot 2
    PadLost = 4,     ///< a controller went away
    FocusLost = 5,   ///< the window lost the focus, or the game went to the background
    Press = 6,       ///< a button pressed through the UI (click, tap, confirm on the focus)
    BotPress = 7,    ///< a button the simulator's bot pressed
    BotItem1 = 8,    ///< the bot used item slot 1
    BotItem2 = 9,    ///< the bot used item slot 2
    BotFinish = 10,  ///< the bot ended a choice panel's delay (on the panel at `path`)
    BotSelect = 11,  ///< the bot took an empty chest (no reels to press)
    ConfirmAgain = 12,  ///< a confirm on the marked card (the second Enter that takes it)
    EarlyPress = 13,    ///< a press during a choice panel's delay
    Advert = 14,        ///< the advert ended; value 1 when watched to the end
    MenuBack = 15,      ///< the back or pause key on the pause menu
    AdvertReady = 16,   ///< an advert revive asked for; value 1 when an advert was ready
  };
  static constexpr uint8_t kLastKind = 16;
  /// Deepest button below its root object a press names.
  static constexpr int kMaxDepth = 12;
  static constexpr int kRootName = 32;

  struct Event {
    uint32_t step = 0;
    Kind kind = Kind::PauseKey;
    int16_t value = 0;
    /// For presses: the root object's name and the child indices from it down to the button.
    uint8_t depth = 0;
    std::array<char, kRootName> root{};
    std::array<uint16_t, kMaxDepth> path{};
    bool operator==(const Event&) const = default;
  };
  /// The movement from `step` on: its heading in kHeadings steps of a turn and its length in
  /// steps of 1/kLengths (a power of two, so a half or a full deflection is stored exactly).
  static constexpr int kHeadings = 4096;
  static constexpr int kLengths = 128;
  struct Move {
    uint32_t step = 0;
    uint16_t heading = 0;
    uint8_t length = 0;
    bool operator==(const Move&) const = default;
  };

  /// The engine's clock and generator as the run's scene was built: a replay starts from the same,
  /// so every timer, schedule and draw falls on the same step with the same rounding.
  struct Origin {
    double time = 0;
    double unscaledTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    uint64_t frameCount = 0;
    tw::Random::State random{};
    bool operator==(const Origin&) const = default;
  };

  static RunTape& Get();

  /// The next run plays `events` and `moves` for `steps` steps from `origin` instead of reading
  /// the devices.
  void LoadForPlay(std::vector<Event> events, std::vector<Move> moves, uint32_t steps, const Origin& origin);
  /// A loaded tape is dropped unplayed (a replay that could not start its run).
  void Unload() { loaded_ = false; }
  bool Loaded() const { return loaded_; }
  /// The run's scene is being built: recording notes the origin, a loaded tape puts its own back.
  void SceneBuilding();
  const Origin& origin() const { return origin_; }
  /// The run driver starts: a loaded tape plays, else a fresh one records.
  void Begin();
  /// The run driver is gone: the end hook runs (the tape still in its mode), then recording or
  /// playing stops (the tape is kept for reading).
  void End();
  /// Runs as a run ends, while the run's summary still stands (the replays keep the file).
  using EndHook = void (*)(RunTape& tape);
  void SetEndHook(EndHook hook) { endHook_ = hook; }
  /// The root objects whose buttons a playing tape lets the watcher press (the replay's own
  /// controls) carry this tag.
  static constexpr std::string_view kOwnControlsTag = "ReplayControls";
  Mode mode() const { return mode_; }
  bool Playing() const { return mode_ == Mode::Play; }
  /// Steps since the run driver started (0 in its first frame).
  uint32_t Step() const;
  /// Steps a playing tape lasts.
  uint32_t PlaySteps() const { return playSteps_; }
  /// What was recorded (or is played).
  const std::vector<Event>& events() const { return events_; }
  const std::vector<Move>& moves() const { return moves_; }

  /// A flag the run consumes now: recording notes it when set; playing returns the tape's.
  bool Flag(Kind kind, bool live);
  /// A value the run consumes now (the advert's answer): recording notes `live` when there is
  /// one; playing answers from the tape. False when there is none this step.
  bool Value(Kind kind, bool has, int live, int& out);
  /// The run's movement this step: recording quantises it (the run moves by what is stored) and
  /// notes a change; playing returns the tape's.
  tw::Vector2 Movement(tw::Vector2 live);
  /// The bot is acting: its presses are noted as its own.
  void SetBotActing(bool acting) { botActing_ = acting; }
  /// Notes a bot action without a button (an item slot, an empty chest taken) or one on the
  /// object `at` (a delay ended).
  void NoteBot(Kind kind, const tw::GameObject* at = nullptr);
  /// Playing: the bot actions of this step, in the order they were taken, each once; `out` is
  /// filled with the object a press or delay names (null when gone). False when none is left.
  bool NextBotAction(Kind& kind, tw::GameObject*& out);
  /// Presses `button` on the tape's behalf (the filter lets it through).
  void PressFromTape(tw::Button& button);

  /// An object's address for a press: its root's name and the child indices down to it.
  static bool Address(const tw::GameObject& o, Event& e);
  static tw::GameObject* Resolve(const Event& e);

 private:
  static bool FilterPress(tw::Button& b);
  static void PressUIEvents();
  void Note(const Event& e);
  /// The first unconsumed event of `kind` at this step, or null.
  const Event* TakeNow(Kind kind);

  EndHook endHook_ = nullptr;
  Origin origin_{};
  Mode mode_ = Mode::Off;
  bool loaded_ = false;
  bool botActing_ = false;
  bool injecting_ = false;
  uint64_t startFrame_ = 0;
  uint32_t playSteps_ = 0;
  std::vector<Event> events_;
  std::vector<Move> moves_;
  std::vector<uint8_t> taken_;
  size_t moveAt_ = 0;
  size_t eventAt_ = 0;
  Move last_{};
};
