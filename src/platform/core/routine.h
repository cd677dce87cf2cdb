#pragma once
// Waiting routines ("do, wait t seconds of game time, do...") as C++20 coroutines.
//
//   ef::Routine Door::closeLater() {
//       co_await ef::wait(2.0f);
//       close();
//   }
//   ...  startRoutine(closeLater());
//
// A routine runs at once up to its first wait. Waits count game time (they stop while the clock
// rate is 0); a wait of 0 resumes in the next frame. Removing the owning component's object, or
// hiding it, ends the routine.

#include <coroutine>
#include <utility>

namespace ef {

class Component;

class Routine {
  public:
    struct promise_type {
        Component* owner = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    /// Gives up ownership of the coroutine (the scheduler takes it).
    Handle release() { return std::exchange(h_, {}); }

  private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_{};
};

/// Awaitable: suspends the routine for `seconds` of game time.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) {
    return WaitSeconds{seconds};
}

}  // namespace ef
