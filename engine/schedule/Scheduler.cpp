#include "engine/schedule/Scheduler.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Sanitizers.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

// Under the address sanitizer a frame waiting in the pool is poisoned, so that a routine used
// after it has ended is still caught although its memory is never given back.
#if TW_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define TW_POISON_FRAME(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TW_UNPOISON_FRAME(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TW_POISON_FRAME(p, n) ((void)(p), (void)(n))
#define TW_UNPOISON_FRAME(p, n) ((void)(p), (void)(n))
#endif

namespace tw {

namespace detail {
double GameClock() { return Time::time; }
double RealClock() { return Time::unscaledTime; }
uint64_t FrameClock() { return Time::frameCount; }
}  // namespace detail

namespace {
// Routine frames are recycled by size class (64-byte steps up to 4 KiB). A class that runs dry
// gets as many new frames again as it has ever had, and at least one for every few objects of
// the scene (within a size budget), carved from one block: the number of routines alive at once
// creeps up to new peaks over a run, and the pools a scene makes at its start tell how far it
// may go, so the class is ready before play gets there.
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 64;
constexpr std::size_t kFirstBatch = 8;
constexpr std::size_t kObjectsPerFrame = 4;
constexpr std::size_t kAheadBytes = 256 * 1024;

// Scheduled calls and routines grow with the scene, rarely past one per object. Growing ahead
// to the number of objects there are (pooled ones included) saves a run whose load creeps up
// to new highs from reaching the heap at each of them.
constexpr std::size_t kMinEntries = 256;
template <class T>
void GrowAhead(std::vector<T>& v) {
  const size_t objects = World::Get().ObjectCount();
  if (v.size() < v.capacity() && v.capacity() >= objects) return;
  v.reserve(std::max({kMinEntries, 2 * v.capacity(), 2 * objects}));
}
struct FramePool {
  std::vector<void*> free;
  std::vector<void*> blocks;  // every block ever carved, so the frames stay reachable
  std::size_t made = 0;
};
FramePool& Pool(std::size_t cls) {
  // Never destroyed: routines may still be freed during static destruction, and the frames the
  // pools hold stay reachable for leak checkers.
  static FramePool* const pools = new FramePool[kClasses];
  return pools[cls];
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t cls = (size + kClassSize - 1) / kClassSize;
  if (cls >= kClasses) return ::operator new(size);
  FramePool& pool = Pool(cls);
  if (pool.free.empty()) {
    const std::size_t frame = cls * kClassSize;
    const std::size_t ahead = std::min(World::Get().ObjectCount() / kObjectsPerFrame, kAheadBytes / frame);
    const std::size_t batch = std::max({kFirstBatch, pool.made, ahead});
    auto* block = static_cast<unsigned char*>(::operator new(batch * frame));
    pool.blocks.push_back(block);
    pool.made += batch;
    // Room for every frame of the class, so that giving one back never allocates.
    pool.free.reserve(pool.made);
    for (std::size_t i = batch; i-- > 0;) pool.free.push_back(block + i * frame);
    TW_POISON_FRAME(block, batch * frame);
  }
  void* p = pool.free.back();
  pool.free.pop_back();
  TW_UNPOISON_FRAME(p, cls * kClassSize);
  return p;
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
  const std::size_t cls = (size + kClassSize - 1) / kClassSize;
  if (cls >= kClasses) {
    ::operator delete(p);
    return;
  }
  TW_POISON_FRAME(p, cls * kClassSize);
  Pool(cls).free.push_back(p);
}

void Routine::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    LogError(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    LogError("routine ended by an unknown exception");
  }
}

Scheduler& Scheduler::Get() {
  static Scheduler instance;
  return instance;
}

void Scheduler::Schedule(Component* owner, const CallKey& key, float delay) {
  GrowAhead(calls_);
  calls_.push_back({owner, owner, key, Time::time + std::max(0.0f, delay), Time::frameCount,
                    nextSeq_++, false});
}

void Scheduler::Cancel(const Component* owner, const CallKey& key) {
  std::erase_if(calls_, [&](const Call& c) { return c.ownerKey == owner && c.key == key; });
  for (Call& c : due_) {
    if (c.ownerKey == owner && c.key == key) c.cancelled = true;
  }
}

void Scheduler::CancelAll(const Component* owner) {
  std::erase_if(calls_, [&](const Call& c) { return c.ownerKey == owner; });
  for (Call& c : due_) {
    if (c.ownerKey == owner) c.cancelled = true;
  }
}

bool Scheduler::IsScheduled(const Component* owner, const CallKey& key) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return c.ownerKey == owner && c.key == key; });
}

void Scheduler::RunDueCalls() {
  if (Time::timeScale <= 0) return;
  due_.clear();
  // Every due call comes from calls_, so this is as big as due_ gets.
  if (due_.capacity() < calls_.size()) due_.reserve(calls_.capacity());
  for (size_t i = 0; i < calls_.size();) {
    const Call& c = calls_[i];
    if (c.frame < Time::frameCount && Time::time >= c.due) {
      due_.push_back(c);
      calls_[i] = calls_.back();
      calls_.pop_back();
    } else {
      ++i;
    }
  }
  std::sort(due_.begin(), due_.end(), [](const Call& a, const Call& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  // A call may cancel calls that fell due in the same frame; those are marked, not run.
  for (size_t i = 0; i < due_.size(); ++i) {
    if (due_[i].cancelled) continue;
    Component* owner = due_[i].owner.Get();
    if (owner == nullptr) continue;
    const CallKey key = due_[i].key;
    key.thunk(owner, key);
  }
  due_.clear();
}

RoutineId Scheduler::Start(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  const uint64_t id = nextRoutine_++;
  GrowAhead(routines_);
  if (running_.size() == running_.capacity()) running_.reserve(std::max<size_t>(16, 2 * running_.size()));
  routines_.push_back({owner, owner, h, id, false});
  // A routine runs at once up to its first wait, like a plain call.
  const size_t index = routines_.size() - 1;
  running_.push_back(id);
  h.resume();
  running_.pop_back();
  if (!h.done()) h.promise().wait.afterFrame = Time::frameCount;
  // The vector may have grown while the routine ran; find it again by id.
  for (size_t i = index; i < routines_.size(); ++i) {
    if (routines_[i].id == id) {
      if (routines_[i].handle.done() || routines_[i].stop) Finish(i);
      break;
    }
  }
  return RoutineId{id};
}

void Scheduler::Finish(size_t index) {
  Running& r = routines_[index];
  if (r.handle) r.handle.destroy();
  r.handle = {};
  r.ownerKey = nullptr;
}

bool Scheduler::IsCurrent(uint64_t id) const {
  return std::find(running_.begin(), running_.end(), id) != running_.end();
}

void Scheduler::Stop(RoutineId id) {
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (routines_[i].id == id.value && routines_[i].handle) {
      if (IsCurrent(id.value)) {
        routines_[i].stop = true;  // destroyed once it suspends
      } else {
        Finish(i);
      }
      return;
    }
  }
}

void Scheduler::StopAll(const Component* owner) {
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (routines_[i].ownerKey == owner && routines_[i].handle) {
      if (IsCurrent(routines_[i].id)) {
        routines_[i].stop = true;
      } else {
        Finish(i);
      }
    }
  }
}

bool Scheduler::IsRunning(RoutineId id) const {
  return std::any_of(routines_.begin(), routines_.end(), [&](const Running& r) {
    return r.id == id.value && r.handle && !r.stop;
  });
}

size_t Scheduler::RunningCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                           [](const Running& r) { return r.handle && !r.stop; }));
}

bool Scheduler::Ready(Running& r) const {
  RoutineWait& w = r.handle.promise().wait;
  // Whatever it waits for, a routine never resumes in the frame it suspended in: one started by
  // a scheduled call earlier in this frame would otherwise pass a zero wait or a true condition
  // straight away.
  if (Time::frameCount <= w.afterFrame) return false;
  switch (w.kind) {
    case RoutineWait::Kind::None:
      return true;
    case RoutineWait::Kind::GameSeconds:
      return Time::timeScale > 0 && Time::time >= w.until;
    case RoutineWait::Kind::RealSeconds:
      return Time::unscaledTime >= w.until;
    case RoutineWait::Kind::Frame:
      return true;
    case RoutineWait::Kind::Condition:
      return !w.condition || w.condition();
    case RoutineWait::Kind::Routine:
      return !IsRunning(RoutineId{w.routineId});
  }
  return true;
}

void Scheduler::ResumeRoutines() {
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!routines_[i].handle) continue;
    Component* owner = routines_[i].owner.Get();
    if (owner == nullptr || !owner->gameObject().activeInHierarchy()) {
      Finish(i);
      continue;
    }
    if (!Ready(routines_[i])) continue;
    Routine::Handle h = routines_[i].handle;
    const uint64_t id = routines_[i].id;
    h.promise().wait = RoutineWait{};
    running_.push_back(id);
    h.resume();
    running_.pop_back();
    if (h.done() || routines_[i].stop) {
      Finish(i);
    } else {
      h.promise().wait.afterFrame = Time::frameCount;
    }
  }
  std::erase_if(routines_, [](const Running& r) { return !r.handle; });
}

void Scheduler::Clear() {
  calls_.clear();
  due_.clear();
  for (Running& r : routines_) {
    if (r.handle) r.handle.destroy();
  }
  routines_.clear();
}

}  // namespace tw
