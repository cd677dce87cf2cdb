/*
 * Runs routines and delayed calls against game time. A waiting routine sits in entries_ until run
 * moves it to due_ and resumes it; there it either waits again through suspend or finishes and is
 * destroyed. Cancelling covers both lists, because callbacks may cancel work already picked for
 * the current run.
 */
#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/time.h"

namespace ef {

Scheduler::~Scheduler() {
    for (auto& e : entries_)
        if (e.routine) e.routine.destroy();
}

void Scheduler::start(Component& owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    // The owner must be set before the first resume, since suspend reads it from the promise.
    h.promise().owner = &owner;
    resume(h);
}

void Scheduler::resume(Routine::Handle h) {
    h.resume();
    // A routine that waits again has re-registered itself in suspend().
    if (h.done()) h.destroy();
}

void Scheduler::suspend(Routine::Handle h, float seconds) {
    Entry e{time_.gameTime() + std::max(0.0f, seconds), seq_++, frame_, h.promise().owner, h, {}};
    entries_.push_back(std::move(e));
}

void Scheduler::callLater(Component& owner, float seconds, std::function<void()> f) {
    Entry e{time_.gameTime() + std::max(0.0f, seconds), seq_++, frame_, &owner, {}, std::move(f)};
    entries_.push_back(std::move(e));
}

void Scheduler::cancel(Component& owner, bool routinesOnly) {
    // The handle is destroyed inside the predicate, as erasing an entry does not free its
    // coroutine.
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](Entry& e) {
        if (e.owner != &owner) return false;
        if (routinesOnly && !e.routine) return false;
        if (e.routine) e.routine.destroy();
        e.routine = {};
        return true;
    });
    entries_.erase(it, entries_.end());
    // Entries already taken for this frame's run are skipped through their null owner.
    for (auto& e : due_)
        if (e.owner == &owner && (!routinesOnly || e.routine)) {
            if (e.routine) e.routine.destroy();
            e.routine = {};
            e.call = nullptr;
            e.owner = nullptr;
        }
}

void Scheduler::run(uint64_t frame) {
    double now = time_.gameTime();
    due_.clear();
    // An entry must be both due and from an earlier frame. One added in frame 7 with a wait of 0
    // is skipped by run(7) and taken by run(8).
    auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return !(e.due <= now && e.frame < frame); });
    std::move(it, entries_.end(), std::back_inserter(due_));
    entries_.erase(it, entries_.end());
    // Equal due times fall back to the sequence number, so they run in the order they were
    // scheduled.
    std::sort(due_.begin(), due_.end(),
              [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // Things scheduled while running carry this frame's number (beginFrame) and wait for the next one.
    for (size_t i = 0; i < due_.size(); ++i) {
        if (!due_[i].owner) continue;
        if (due_[i].routine) {
            Routine::Handle h = due_[i].routine;
            // Cleared before resuming, so a cancel made from inside the routine cannot destroy the
            // coroutine that is running.
            due_[i].routine = {};
            resume(h);
        } else if (due_[i].call) {
            // Moved out for the same reason: cancel resets the stored call, which would otherwise
            // destroy the function during its own execution.
            auto f = std::move(due_[i].call);
            f();
        }
    }
    due_.clear();
}

}  // namespace ef
