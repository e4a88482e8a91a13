#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace tw {

/// A list of callbacks a widget raises (a button's click, a slider's new value).
template <class... Args>
class UIEvent {
 public:
  void AddListener(std::function<void(Args...)> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }
  /// Calls every listener in the order added. A listener may add or remove listeners; changes
  /// apply from the next Invoke.
  void Invoke(Args... args) const {
    const auto copy = listeners_;
    for (const auto& fn : copy) fn(args...);
  }

 private:
  std::vector<std::function<void(Args...)>> listeners_;
};

}  // namespace tw
