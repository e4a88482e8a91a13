#pragma once
#include <functional>
#include <memory>

namespace tw {

/// The advertising service: rewarded adverts the player can watch in return for something. The
/// completion is told whether the advert was watched to the end.
class Adverts {
 public:
  virtual ~Adverts() = default;
  virtual void Initialize() = 0;
  /// Whether a rewarded advert can be shown now.
  virtual bool IsRewardedReady() const = 0;
  /// Shows a rewarded advert; `done(true)` when it was watched to the end, `done(false)` when it
  /// was closed early. With nothing ready, `done(false)` on a later frame.
  virtual void ShowRewarded(std::function<void(bool watched)> done) = 0;

  /// The service in use (the local stand-in unless a real client was installed).
  static Adverts& Get();
  static void Install(std::unique_ptr<Adverts> service);
};

/// The stand-in of this build: a full-screen advert drawn with the engine's UI that counts down a
/// few seconds of real time (it runs while the game is paused) and then closes as watched; its
/// close button ends it early as not watched.
class LocalAdverts : public Adverts {
 public:
  /// Seconds of real time the advert lasts.
  static constexpr float kSeconds = 5;

  void Initialize() override { initialized_ = true; }
  bool IsRewardedReady() const override { return ready_ && !showing(); }
  void ShowRewarded(std::function<void(bool)> done) override;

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
