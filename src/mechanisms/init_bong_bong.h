#pragma once
// A bubble source: releases bubbles from its spawn points at fixed intervals of game time, either one
// at a randomly drawn point (single mode) or one at each of the first points at once (burst mode)
// (`InitBongBong`).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace ef {
class AudioSource;
}

class InitBongBong : public ef::Component {
  public:
    /// The spawn points, used by index from 0 (scene). Single mode needs `index2` of them, burst
    /// mode `index` + 1.
    std::vector<ef::ObjectRef> pos;
    /// The bubble template, carrying `bongBongNo` and a trigger area (scene). A hidden object works
    /// as a template: the copies are shown.
    ef::ObjectRef bongBong;
    /// Burst mode when true, single mode when false.
    bool lienTuc = false;
    /// Single mode: seconds of game time before each bubble.
    float timeLienTuc = 3.0f;
    /// Single mode: the spawn point is drawn from 0 to index2 - 1.
    int index2 = 4;
    /// Burst mode: seconds of game time before each burst.
    float timeXuathien = 0;
    /// Burst mode: a burst spawns at points 0 to index, both included.
    int index = 0;

    static void describe(ef::ClassBuilder<InitBongBong>& c);

    void onCreate() override;
    void onFrame() override;

  private:
    ef::Routine init();
    ef::Routine init2();
    /// Plays the release sound and spawns a bubble at spawn point i (skipped when it is missing).
    void release(int i);

    /// Single mode: the spawn point drawn for the coming bubble.
    int a = 0;
    /// Ready: not waiting; the next frame starts a new wait.
    bool xuatHien = true;
    /// The release sound: the sound source on the source's own object.
    ef::Ref<ef::AudioSource> audioNo;
    /// A missing spawn point has been reported.
    bool warned_ = false;
};
