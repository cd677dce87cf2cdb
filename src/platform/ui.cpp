// Placeholder until the UI model lands.
#include "platform/ui.h"

namespace ef {
// The queue is emptied on each call, so events queued between two input phases cannot pile up from
// frame to frame.
void Ui::processInput(const Input&) {
    direct_.clear();
}
void Ui::queuePress(const std::string& p) {
    direct_.push_back({Direct::Press, p});
}
void Ui::queueRelease(const std::string& p) {
    direct_.push_back({Direct::Release, p});
}
void Ui::queueClick(const std::string& p) {
    direct_.push_back({Direct::Click, p});
}
GameObject* Ui::hitTest(Vec2) const {
    return nullptr;
}
}  // namespace ef
