#pragma once
// Waiting routines and delayed calls on game time, resumed in the order they fall due.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/routine.h"

namespace ef {

class Component;
class Time;

class Scheduler {
  public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();
    /// Takes a routine and runs it up to its first wait.
    void start(Component& owner, Routine r);
    /// Calls f after `seconds` of game time.
    void callLater(Component& owner, float seconds, std::function<void()> f);
    /// Ends every routine and delayed call of a component.
    void cancel(Component& owner, bool routinesOnly = false);
    /// Marks the start of a frame: what is scheduled from now on waits at least until the next one.
    void beginFrame(uint64_t frame) { frame_ = frame; }
    /// Resumes what is due, in due order (frame phase 6).
    void run(uint64_t frame);
    /// Used by WaitSeconds.
    void suspend(Routine::Handle h, float seconds);
    size_t pending() const { return entries_.size(); }

  private:
    struct Entry {
        double due;
        uint64_t seq;
        uint64_t frame;  // not resumed in the frame it was scheduled
        Component* owner;
        Routine::Handle routine;  // or
        std::function<void()> call;
    };
    void resume(Routine::Handle h);
    const Time& time_;
    std::vector<Entry> entries_;
    std::vector<Entry> due_;
    uint64_t seq_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace ef
