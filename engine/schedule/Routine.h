#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/Compat.h"

namespace tw {

/// What a suspended routine is waiting for.
struct RoutineWait {
  enum class Kind { None, GameSeconds, RealSeconds, Frame, Condition, Routine };
  Kind kind = Kind::None;
  double until = 0;         ///< GameSeconds / RealSeconds: clock value to reach
  uint64_t afterFrame = 0;  ///< the frame it suspended in: every wait resumes on a later frame
  std::function<bool()> condition;
  uint64_t routineId = 0;   ///< Routine: wait until this routine has finished
};

/// A timed routine: a C++20 coroutine owned by a component. Write it as a member function that
/// returns `Routine` and uses `co_await WaitForSeconds{s}`, `WaitForSecondsRealtime{s}`,
/// `NextFrame{}` or `WaitUntil{pred}`; start it with `Component::StartCoroutine`. It ends when it
/// returns, when its owner is destroyed or its object deactivated, or when stopped.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() {
      return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
    }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Routine frames come from a recycling pool so that starting routines in play never reaches
    // the heap once the pool has warmed up.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  /// Gives up ownership of the coroutine (the scheduler takes it).
  Handle Release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

/// Identifies a started routine, for StopCoroutine. Zero is "none".
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

namespace detail {
template <class Setter>
struct WaitAwaiter {
  Setter set;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { set(h.promise().wait); }
  void await_resume() const noexcept {}
};
double GameClock();
double RealClock();
uint64_t FrameClock();
}  // namespace detail

/// Waits this many seconds of game time (frozen while the time scale is 0).
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::GameSeconds;
    w.until = detail::GameClock() + seconds;
  }
  void await_resume() const noexcept {}
};

/// Waits this many seconds of real time, whatever the time scale.
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::RealSeconds;
    w.until = detail::RealClock() + seconds;
  }
  void await_resume() const noexcept {}
};

/// Waits until the next frame (also while the game is paused).
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::Frame;
    w.afterFrame = detail::FrameClock();
  }
  void await_resume() const noexcept {}
};

/// Waits until the condition holds; it is checked once a frame, starting on the next frame.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::Condition;
    w.condition = std::move(condition);
  }
  void await_resume() const noexcept {}
};

/// Waits until another started routine has finished (or was stopped).
struct WaitForRoutine {
  RoutineId id;
  bool await_ready() const noexcept { return id.value == 0; }
  void await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::Routine;
    w.routineId = id.value;
  }
  void await_resume() const noexcept {}
};

}  // namespace tw
