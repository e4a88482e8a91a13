#pragma once
#include <functional>
#include <memory>
#include <string>

namespace tw {

/// The advertising service: rewarded adverts the player can watch in return for something. The
/// completion is told whether the advert was watched to the end.
class Adverts {
 public:
  /// What an advert is watched for, in the player's language: a title naming the reward, a line
  /// saying what it brings, the label of the button that gives it up. The stand-in shows them on
  /// its card; a real service may show them before its advert.
  struct Reward {
    std::string title = "Reward";
    std::string line = "A moment, please";
    std::string cancel = "Cancel";
  };

  virtual ~Adverts() = default;
  virtual void Initialize() = 0;
  /// Whether a rewarded advert can be shown now.
  virtual bool IsRewardedReady() const = 0;
  /// Shows a rewarded advert for `reward`; `done(true)` when it was watched to the end,
  /// `done(false)` when it was closed early. With nothing ready, `done(false)` on a later frame.
  virtual void ShowRewarded(const Reward& reward, std::function<void(bool watched)> done) = 0;
  /// True for a stand-in that shows no real advert (a desktop build): the game can then word the
  /// reward as what it is, not as an advert.
  virtual bool IsStandIn() const { return false; }

  /// The service in use (the local stand-in unless a real client was installed).
  static Adverts& Get();
  static void Install(std::unique_ptr<Adverts> service);
};

/// The stand-in of this build, where there is no advert to show: a card over the paused game,
/// drawn with the engine's UI, whose bar fills over a few seconds of real time and then closes as
/// watched; its cancel button ends it early as not watched. The card says what the reward is, in
/// the caller's words.
class LocalAdverts : public Adverts {
 public:
  /// Seconds of real time the stand-in lasts.
  static constexpr float kSeconds = 3;

  void Initialize() override { initialized_ = true; }
  bool IsRewardedReady() const override { return ready_ && !showing(); }
  void ShowRewarded(const Reward& reward, std::function<void(bool)> done) override;
  bool IsStandIn() const override { return true; }

  /// Whether an advert is ready (a real service may have none loaded); default true.
  void SetReady(bool ready) { ready_ = ready; }
  bool initialized() const { return initialized_; }
  /// Whether the advert is on screen.
  bool showing() const;
  /// Presses the advert's close button, as the player would.
  void CloseEarly();

 private:
  bool initialized_ = false;
  bool ready_ = true;
};

}  // namespace tw
