#include "play/best_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/run/input_record.h"
#include "platform/scene/atomic_file.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/ui/input.h"
#include "platform/ui/actions.h"
#include "play/controls.h"
#include "play/input_manager.h"
#include "play/medals.h"
#include "play/progress.h"

EF_COMPONENT(bestRun);

int bestRun::watchBuild = -1;

namespace {
// A watched run that has played its last event is given this long to reach the door.
constexpr int kGraceFrames = 600;
constexpr std::string_view kSeedLine = "# seed ";
// The player's own keys the run was played with, one line each ("# binding keys.jump.key1 13"):
// watched later, the run plays with them whatever the keys are by then.
constexpr std::string_view kBindingLine = "# binding ";
constexpr size_t kRecordingReserve = 256 * 1024;

bool levelWon() {
    InputManager* m = InputManager::manager.get();
    return m && m->timeMs > 0;
}

bool gameOver() {
    InputManager* m = InputManager::manager.get();
    return m && m->popGO && m->popGO->shown();
}
}  // namespace

void bestRun::describe(ef::ClassBuilder<bestRun>& c) {
    c.staticField("watchBuild", &bestRun::watchBuild);
    c.field("watchLabel", &bestRun::watchLabel);
    c.field("watching", &bestRun::watching);
    c.field("frame", &bestRun::frame);
}

std::string bestRun::runFile(const ef::Settings& settings, std::string_view level) {
    if (settings.path().empty() || level.empty()) return {};
    std::filesystem::path folder = std::filesystem::path(settings.path()).parent_path();
    return (folder / "runs" / (std::string(level) + ".txt")).string();
}

// Set up when the level is made, at the end of the frame before its first: a watched run's first
// frame of events must be queued before that frame's input phase.
void bestRun::onCreate() {
    frame = 0;
    recording_.clear();
    keepMs_ = 0;
    if (watchLabel) watchLabel->setShown(false);
    int build = world().scenes().currentBuild();
    bool watch = watchBuild >= 0 && watchBuild == build;
    watchBuild = -1;
    if (watch && startWatching(runFile(world().settings(), world().scenes().currentName()))) {
        feedNextFrame();
        return;
    }
    // A seed of the level's own, kept with the recording.
    seed_ = static_cast<uint64_t>(world().services().randomInt(0, 2147483647));
    world().services().seed(seed_);
    recording_ = "# Emberfrost run of " + world().scenes().currentName() + "\n" + std::string(kSeedLine) +
                 std::to_string(seed_) + "\n";
    controls::declare(world());
    ef::Settings own;
    world().actions().save(own, controls::kPrefix);
    keysGeneration_ = world().actions().generation();
    for (const auto& [key, value] : own.values())
        recording_ += std::string(kBindingLine) + key + " " + std::to_string(value) + "\n";
    // Room for a long session up front (after the assignment, which would take the temporary's
    // buffer), so recording never allocates in a frame.
    recording_.reserve(kRecordingReserve);
}

bool bestRun::startWatching(const std::string& file) {
    file_ = file;
    std::ifstream in(file);
    if (!in) {
        log("best run: " + file + " cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    std::vector<ef::ScriptEvent> events;
    if (std::string err = ef::parseInputScript(body, file, events); !err.empty()) {
        drop("it cannot be read: " + err);
        return false;
    }
    size_t at = body.find(kSeedLine);
    char* end = nullptr;
    const char* digits = at == std::string::npos ? nullptr : body.c_str() + at + kSeedLine.size();
    unsigned long long seed = digits ? std::strtoull(digits, &end, 10) : 0;
    if (!digits || end == digits) {
        drop("it has no seed line");
        return false;
    }
    seed_ = seed;
    world().services().seed(seed_);
    // The keys of the recording for as long as it plays.
    ef::Settings own;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kBindingLine, 0) != 0) continue;
        std::istringstream fields(line.substr(kBindingLine.size()));
        std::string key;
        int value = 0;
        if (fields >> key >> value) own.setInt(key, value);
    }
    controls::declare(world());
    playerBindings_ = world().actions().bindings();
    std::vector<std::string> errors;
    world().actions().load(own, controls::kPrefix, file, errors);
    for (const std::string& e : errors) log("best run: " + e);
    events_ = std::move(events);
    next_ = 0;
    lastEventFrame_ = events_.empty() ? 0 : static_cast<int>(events_.back().frame);
    watching = true;
    world().input().setDeviceIgnored(true);
    if (watchLabel) watchLabel->setShown(true);
    log("best run: watching " + file);
    return true;
}

void bestRun::onFrame() {
    ++frame;
    ef::Input& input = world().input();
    if (!watching) {
        // Keys already held when the level started count as pressed on its first frame.
        if (frame == 1) recordHeldAtStart();
        ef::appendFrameEvents(input, static_cast<uint64_t>(frame), recording_);
        return;
    }
    if (input.takeDeviceBack()) {
        log("best run: stopped");
        endWatching();
        world().scenes().load(std::string(progress::kMenuName));
        return;
    }
    if (next_ >= events_.size() && levelWon()) {
        // The run has reached its win: the panels are the player's again.
        endWatching();
        return;
    }
    if (gameOver() || (next_ >= events_.size() && frame > lastEventFrame_ + kGraceFrames)) {
        drop("it no longer wins the level");
        endWatching();
        world().scenes().load(std::string(progress::kMenuName));
        return;
    }
    feedNextFrame();
}

void bestRun::recordHeldAtStart() {
    const ef::Input& input = world().input();
    for (size_t i = 0; i < static_cast<size_t>(ef::Key::Count); ++i) {
        auto k = static_cast<ef::Key>(i);
        if (input.held(k) && !input.wentDown(k)) recording_ += "1 key down " + std::string(ef::keyName(k)) + "\n";
    }
    for (size_t i = 0; i < static_cast<size_t>(ef::GamepadButton::Count); ++i) {
        auto b = static_cast<ef::GamepadButton>(i);
        if (input.held(b) && !input.wentDown(b))
            recording_ += "1 pad down " + std::string(ef::gamepadButtonName(b)) + "\n";
    }
}

void bestRun::feedNextFrame() {
    // Events of the next frame, queued now for its input phase.
    uint64_t upcoming = static_cast<uint64_t>(frame) + 1;
    ef::Input& input = world().input();
    input.beginRecordedFeed();
    while (next_ < events_.size() && events_[next_].frame <= upcoming) ef::applyScriptEvent(world(), events_[next_++]);
    input.endRecordedFeed();
}

void bestRun::endWatching() {
    if (!watching) return;
    watching = false;
    world().input().setDeviceIgnored(false);
    world().actions().setBindings(playerBindings_);
    if (watchLabel) watchLabel->setShown(false);
}

void bestRun::drop(const std::string& why) {
    std::error_code ec;
    if (!file_.empty()) std::filesystem::remove(file_, ec);
    log("best run: " + (file_.empty() ? world().scenes().currentName() : file_) + " dropped: " + why);
}

void bestRun::keepAsBest(int timeMs) {
    if (!watching) keepMs_ = timeMs;
}

void bestRun::onAfterFrame() {
    if (keepMs_ > 0) save();
}

void bestRun::save() {
    int timeMs = keepMs_;
    keepMs_ = 0;
    std::string file = runFile(world().settings(), world().scenes().currentName());
    if (file.empty()) return;
    if (world().actions().generation() != keysGeneration_) {
        // Its keys would not say what the recording's presses meant.
        log("best run: not kept: the keys were changed during the run");
        return;
    }
    std::string text = recording_ + "# won in " + medals::formatTime(timeMs) + " (" + std::to_string(timeMs) +
                       " ms) at frame " + std::to_string(frame) + "\n";
    if (std::string err = ef::writeFileAtomically(file, text); !err.empty()) {
        log("best run: not saved: " + err);
        return;
    }
    log("best run: saved " + file);
}

void bestRun::onDisable() {
    endWatching();
}
