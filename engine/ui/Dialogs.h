#pragma once
#include <functional>
#include <string>

namespace tw {

/// The platform's native-style dialogs, drawn by the engine's UI on a canvas above everything
/// else that survives scene changes.

/// A modal alert with a title, a message and an OK button (focused, so a controller's A closes
/// it). It blocks the pointer to everything under it. `onClose` runs when OK is pressed.
void ShowAlert(const std::string& title, const std::string& message, std::function<void()> onClose = {});
/// A short message near the bottom of the screen that fades out after `seconds` of real time
/// (it keeps going while the game is paused). It never takes the pointer.
void ShowToast(const std::string& message, float seconds = 2.5f);
/// The platform's own notification (an achievement reported, a sign-in): a small banner at the
/// top right for a couple of seconds of real time. At most three show at once; the rest wait
/// their turn, so a burst of them never covers the screen.
void ShowNotification(const std::string& message);
/// Banners showing or waiting (tests).
int NotificationCount();
/// Takes every banner away, showing or waiting (tests, and the layout check between screens).
void ClearNotifications();
/// Shows each pending player notice (see `Notices`) as an alert and clears them; a scene the player
/// lands on calls it when it opens, so what went wrong before any scene existed is not missed.
void ShowPendingNotices();
/// How many alerts are open, and toasts showing (tests, the pause logic).
int OpenAlertCount();
int ToastCount();
/// The platform's store-rating prompt. The desktop stand-in asks in an alert; whether a real
/// platform shows anything is its own affair, and nothing is reported back.
void RequestStoreReview();
/// How often the prompt was asked for since start (tests).
int StoreReviewRequestCount();
/// Presses OK on the newest alert, as the player would.
void CloseTopAlert();

}  // namespace tw
