#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace tw {

/// A list of callbacks a widget raises (a button's click, a slider's new value).
template <class... Args>
class UIEvent {
 public:
  void AddListener(std::function<void(Args...)> fn) {
    if (invoking_ > 0) {
      added_.push_back(std::move(fn));
    } else {
      listeners_.push_back(std::move(fn));
    }
  }
  void RemoveAllListeners() {
    if (invoking_ > 0) {
      // The listeners being called stay until the calls are over; ones added before this go.
      clearPending_ = true;
      added_.clear();
      return;
    }
    listeners_.clear();
  }
  size_t ListenerCount() const { return (clearPending_ ? 0 : listeners_.size()) + added_.size(); }
  /// Calls every listener in the order added. A listener may add or remove listeners; changes
  /// apply from the next Invoke. (The listeners are called where they are kept, and changes
  /// made meanwhile wait for the calls to end: a press allocates nothing.)
  void Invoke(Args... args) const {
    ++invoking_;
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) listeners_[i](args...);
    if (--invoking_ > 0) return;
    if (clearPending_) listeners_.clear();
    clearPending_ = false;
    for (auto& fn : added_) listeners_.push_back(std::move(fn));
    added_.clear();
  }

 private:
  mutable std::vector<std::function<void(Args...)>> listeners_;
  mutable std::vector<std::function<void(Args...)>> added_;
  mutable int invoking_ = 0;
  mutable bool clearPending_ = false;
};

}  // namespace tw
