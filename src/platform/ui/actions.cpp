/*
 * Keeps a table of named actions, each with default and current keys and gamepad buttons, and
 * answers whether an action is held or was just pressed. Rebinding first looks for another action
 * holding the same input in a shared group, and refuses if there is one. Bindings are written to
 * the settings as numeric codes and read back with checks that repair clashes and report errors. A
 * capture object, updated once per frame, waits for the player's next press and passes it to the
 * same rebinding calls. A generation counter moves on whenever the table is changed or reloaded.
 */
#include "platform/ui/actions.h"

#include "platform/scene/settings.h"

namespace ef {

namespace {

// Stored for a slot the player emptied. It must differ from each code in the two tables, and it
// keeps an empty slot apart from one with no entry, which takes the default.
constexpr int kNoKey = -1;

// By Key: left, right, up, down, escape, space, tab, enter, a ... z, f11.
constexpr std::array<int, static_cast<size_t>(Key::Count)> kKeyCodes = {
    80, 79, 82, 81, 41, 44, 43, 40, 4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
    14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 68};
// By GamepadButton: a, b, x, y, start, back, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright.
constexpr std::array<int, static_cast<size_t>(GamepadButton::Count)> kPadCodes = {0, 1,  2,  3,  6,  4,
                                                                                  9, 10, 11, 12, 13, 14};

// The inverse of the tables: the position of the code is the enum value, so code 80 at index 0
// gives the first key. A code in no place gives nullopt. Table and enum must therefore keep the
// same order.
template <class T, size_t N>
std::optional<T> fromCode(const std::array<int, N>& codes, int code) {
    for (size_t i = 0; i < N; ++i)
        if (codes[i] == code) return static_cast<T>(i);
    return std::nullopt;
}

}  // namespace

// These numbers end up in saved settings, so changing one alters what existing files mean. The
// index is unchecked and Key::Count itself must not be passed.
int keyCode(Key k) {
    return kKeyCodes[static_cast<size_t>(k)];
}
std::optional<Key> keyFromCode(int code) {
    return fromCode<Key>(kKeyCodes, code);
}
int padCode(GamepadButton b) {
    return kPadCodes[static_cast<size_t>(b)];
}
std::optional<GamepadButton> padFromCode(int code) {
    return fromCode<GamepadButton>(kPadCodes, code);
}

// The returned index is the action's handle in the other calls. Keys or buttons beyond `kSlots`
// are dropped, and defaults are not compared with those of other actions until `load`.
int Actions::add(std::string name, uint32_t keyGroups, uint32_t padGroups, std::vector<Key> keys,
                 std::vector<GamepadButton> pads) {
    Action a;
    a.name = std::move(name);
    a.keyGroups = keyGroups;
    a.padGroups = padGroups;
    for (size_t i = 0; i < keys.size() && i < kSlots; ++i) a.defaults.keys[i] = keys[i];
    for (size_t i = 0; i < pads.size() && i < kSlots; ++i) a.defaults.pads[i] = pads[i];
    a.bound = a.defaults;
    actions_.push_back(std::move(a));
    ++generation_;
    return size() - 1;
}

bool Actions::reserved(Key k) const {
    for (Key r : reserved_)
        if (r == k) return true;
    return false;
}

// Gives the first action of that name, or -1.
int Actions::find(std::string_view name) const {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Actions::held(int action, const Input& in) const {
    const Binding& b = at(action).bound;
    for (const auto& k : b.keys)
        if (k && in.keyboardHeld(*k)) return true;
    for (const auto& p : b.pads)
        if (p && in.held(*p)) return true;
    return false;
}

bool Actions::wentDown(int action, const Input& in) const {
    const Binding& b = at(action).bound;
    for (const auto& k : b.keys)
        if (k && in.keyboardWentDown(*k)) return true;
    for (const auto& p : b.pads)
        if (p && in.wentDown(*p)) return true;
    return false;
}

// The keyboard counts whichever pad is asked for. A negative pad means keyboard only.
bool Actions::heldOn(int action, const Input& in, int pad) const {
    const Binding& b = at(action).bound;
    for (const auto& k : b.keys)
        if (k && in.keyboardHeld(*k)) return true;
    if (pad < 0) return false;
    for (const auto& p : b.pads)
        if (p && in.held(pad, *p)) return true;
    return false;
}

// Groups are bit masks, and two actions compete for a key only if their masks share a bit: masks 1
// and 2 may use the same key, while mask 3 clashes with both. Returns -1 when the key is free, the
// first holder's index, or `kReserved`.
int Actions::keyHolder(int action, Key k) const {
    if (reserved(k)) return kReserved;
    const uint32_t groups = at(action).keyGroups;
    for (int i = 0; i < size(); ++i) {
        if (i == action || !(at(i).keyGroups & groups)) continue;
        for (const auto& key : at(i).bound.keys)
            if (key == k) return i;
    }
    return -1;
}

// The same search over the gamepad masks, with no reserved buttons.
int Actions::padHolder(int action, GamepadButton b) const {
    const uint32_t groups = at(action).padGroups;
    for (int i = 0; i < size(); ++i) {
        if (i == action || !(at(i).padGroups & groups)) continue;
        for (const auto& pad : at(i).bound.pads)
            if (pad == b) return i;
    }
    return -1;
}

namespace {

// Puts `v` into one slot; the same key or button in another slot of the action moves rather than
// showing twice.
template <class T>
void place(std::array<std::optional<T>, Actions::kSlots>& slots, int slot, T v) {
    // With slots A and B, placing A in the second clears the first and overwrites B, leaving an
    // empty slot and A. Clearing must come first, or the new value would be erased as well.
    for (auto& other : slots)
        if (other == v) other.reset();
    slots[static_cast<size_t>(slot)] = v;
}

}  // namespace

// Returns -1 once bound. Any other result leaves the binding as it was: the index of the action
// holding the key, or `kReserved` for a reserved key or an index out of range.
int Actions::bindKey(int action, int slot, Key k) {
    if (action < 0 || action >= size() || slot < 0 || slot >= kSlots) return kReserved;
    if (int holder = keyHolder(action, k); holder != -1) return holder;
    place(actions_[static_cast<size_t>(action)].bound.keys, slot, k);
    ++generation_;
    return -1;
}

int Actions::bindPad(int action, int slot, GamepadButton b) {
    if (action < 0 || action >= size() || slot < 0 || slot >= kSlots) return kReserved;
    if (int holder = padHolder(action, b); holder != -1) return holder;
    place(actions_[static_cast<size_t>(action)].bound.pads, slot, b);
    ++generation_;
    return -1;
}

void Actions::resetDefaults() {
    for (Action& a : actions_) a.bound = a.defaults;
    ++generation_;
}

std::vector<Actions::Binding> Actions::bindings() const {
    std::vector<Binding> out;
    for (const Action& a : actions_) out.push_back(a.bound);
    return out;
}

// Bindings are matched by position, so a list of another length is ignored whole. The slots are
// taken as given, without the clash test of `bindKey`.
void Actions::setBindings(const std::vector<Binding>& bindings) {
    if (bindings.size() != actions_.size()) return;
    for (size_t i = 0; i < actions_.size(); ++i) actions_[i].bound = bindings[i];
    ++generation_;
}

// Slots count from 1 in the settings: prefix "input.", action "jump" and slot 0 give
// "input.jump.key1".
std::string Actions::storeKey(std::string_view prefix, const Action& a, Device d, int slot) {
    return std::string(prefix) + a.name + (d == Device::Keyboard ? ".key" : ".pad") +
           std::to_string(slot + 1);
}

// Looks only at actions with a lower index, so of two that clash just the later one reports it.
// Either pointer may be null to leave that device out.
int Actions::holderBefore(int action, const Key* k, const GamepadButton* b) const {
    const Action& a = at(action);
    for (int j = 0; j < action; ++j) {
        const Action& o = at(j);
        if (k && (o.keyGroups & a.keyGroups))
            for (const auto& key : o.bound.keys)
                if (key == *k) return j;
        if (b && (o.padGroups & a.padGroups))
            for (const auto& pad : o.bound.pads)
                if (pad == *b) return j;
    }
    return -1;
}

int Actions::clashesBefore(int action) const {
    for (const auto& k : at(action).bound.keys)
        if (k)
            if (int j = holderBefore(action, &*k, nullptr); j != -1) return j;
    for (const auto& p : at(action).bound.pads)
        if (p)
            if (int j = holderBefore(action, nullptr, &*p); j != -1) return j;
    return -1;
}

void Actions::load(const Settings& settings, std::string_view prefix, const std::string& file,
                   std::vector<std::string>& errors) {
    // Starting from the defaults makes the result independent of the bindings held before the
    // call.
    for (Action& a : actions_) a.bound = a.defaults;
    // A key under the prefix that names no slot of an action (a misspelt action, "key3") is said.
    for (const auto& [key, value] : settings.values()) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        bool known = false;
        for (const Action& a : actions_)
            for (int s = 0; s < kSlots && !known; ++s)
                known = key == storeKey(prefix, a, Device::Keyboard, s) ||
                        key == storeKey(prefix, a, Device::Gamepad, s);
        if (!known)
            errors.push_back(file + ": " + key + ": no action has this key (" + std::string(prefix) +
                             "<action>.key1, .key2, .pad1 or .pad2); ignored");
    }
    for (int i = 0; i < size(); ++i) {
        Action& a = actions_[static_cast<size_t>(i)];
        std::string fault;
        // Slots without an entry keep their default. The copy is installed only if each entry is
        // good, so one bad code sends the whole action back to its defaults.
        Binding read = a.defaults;
        for (int s = 0; s < kSlots && fault.empty(); ++s) {
            std::string key = storeKey(prefix, a, Device::Keyboard, s);
            if (settings.hasKey(key)) {
                int code = settings.getInt(key);
                auto k = keyFromCode(code);
                // This test comes before `!k`, since the code for an emptied slot also matches no
                // key and would be reported as a fault.
                if (code == kNoKey)
                    read.keys[static_cast<size_t>(s)].reset();
                else if (!k)
                    fault = key + ": " + std::to_string(code) + " is the code of no key";
                else if (reserved(*k))
                    fault = key + ": the key '" + std::string(keyName(*k)) + "' cannot be bound";
                else
                    read.keys[static_cast<size_t>(s)] = k;
            }
            key = storeKey(prefix, a, Device::Gamepad, s);
            if (fault.empty() && settings.hasKey(key)) {
                int code = settings.getInt(key);
                auto b = padFromCode(code);
                if (code == kNoKey)
                    read.pads[static_cast<size_t>(s)].reset();
                else if (!b)
                    fault = key + ": " + std::to_string(code) + " is the code of no gamepad button";
                else
                    read.pads[static_cast<size_t>(s)] = b;
            }
        }
        if (fault.empty()) {
            // Within an action a key counts once.
            for (size_t s = 1; s < kSlots; ++s)
                for (size_t t = 0; t < s; ++t) {
                    // The later slot gives way. This also covers a first slot from the file that
                    // equals the default still standing in the second.
                    if (read.keys[s] && read.keys[s] == read.keys[t]) read.keys[s].reset();
                    if (read.pads[s] && read.pads[s] == read.pads[t]) read.pads[s].reset();
                }
            a.bound = read;
        } else {
            errors.push_back(file + ": " + fault + "; '" + a.name + "' keeps its default keys");
        }
    }
    // Once every action is read: of two that share a key (a file edited by hand) the one the player
    // changed goes back to its defaults; a clash left between defaults empties the later one's slot.
    for (int round = 0; round < 4 * size() + 4; ++round) {
        // Each round settles one clash and searches again, because a reset can bring back a
        // default that clashes elsewhere. The round limit, 16 for three actions, makes sure the
        // loop ends.
        int i = 0, j = -1;
        for (; i < size() && j == -1; ++i) j = clashesBefore(i);
        if (j == -1) break;
        // The search loop advances `i` once more after finding a clash: found at 2, it leaves with
        // 3.
        --i;
        auto custom = [&](int x) { return !(at(x).bound == at(x).defaults); };
        // The later action loses if it was changed, else the earlier one if that was. With neither
        // changed the result is -1, and slots are emptied below.
        int loser = custom(i) ? i : custom(j) ? j : -1;
        if (loser >= 0) {
            Action& a = actions_[static_cast<size_t>(loser)];
            errors.push_back(file + ": " + std::string(prefix) + a.name + ": a key or button that '" +
                             at(loser == i ? j : i).name + "' already has; '" + a.name +
                             "' keeps its default keys");
            a.bound = a.defaults;
            continue;
        }
        Action& a = actions_[static_cast<size_t>(i)];
        // Only the slots that an earlier action holds are emptied; the others stay usable. No
        // error is added, as the clash did not come from the file.
        for (auto& k : a.bound.keys)
            if (k && holderBefore(i, &*k, nullptr) != -1) k.reset();
        for (auto& p : a.bound.pads)
            if (p && holderBefore(i, nullptr, &*p) != -1) p.reset();
    }
    ++generation_;
}

void Actions::save(Settings& settings, std::string_view prefix) const {
    for (const Action& a : actions_) {
        // Decided for the action as a whole: one changed slot writes all of them. An action on its
        // defaults has its entries removed, so the next load takes the defaults then in the
        // program.
        bool custom = !(a.bound == a.defaults);
        for (int s = 0; s < kSlots; ++s) {
            std::string key = storeKey(prefix, a, Device::Keyboard, s);
            const auto& k = a.bound.keys[static_cast<size_t>(s)];
            if (custom)
                settings.setInt(key, k ? keyCode(*k) : kNoKey);
            else if (settings.hasKey(key))
                settings.deleteKey(key);
            key = storeKey(prefix, a, Device::Gamepad, s);
            const auto& p = a.bound.pads[static_cast<size_t>(s)];
            if (custom)
                settings.setInt(key, p ? padCode(*p) : kNoKey);
            else if (settings.hasKey(key))
                settings.deleteKey(key);
        }
    }
}

// May be called again at any time: it drops a running capture and the details of an earlier
// refusal.
void BindingCapture::start(int action, Device device, int slot, int timeoutFrames) {
    state_ = Result::Waiting;
    action_ = action;
    device_ = device;
    slot_ = slot;
    framesLeft_ = timeoutFrames;
    firstFrame_ = true;
    holder_ = -1;
    refusedKey_.reset();
    refusedPad_.reset();
}

BindingCapture::Result BindingCapture::update(const Input& in, Actions& actions) {
    if (state_ != Result::Waiting) return state_ == Result::Idle ? Result::Idle : state_;
    // The first update ignores input, so the press that opened the capture is not taken as the new
    // binding. It does not count towards the timeout either.
    if (firstFrame_) {
        firstFrame_ = false;
        return state_;
    }
    // A final result is returned once; later updates give Idle until the next `start`.
    auto finish = [&](Result r) {
        state_ = Result::Idle;
        return r;
    };
    // Tested before the scan and for both devices, so Escape always cancels and cannot be bound
    // here.
    if (in.keyboardWentDown(Key::Escape)) return finish(Result::Cancelled);
    if (device_ == Device::Keyboard) {
        // If several keys go down in one frame, the first in enum order is taken and the rest are
        // ignored.
        for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i) {
            Key k = static_cast<Key>(i);
            if (!in.keyboardWentDown(k)) continue;
            // On refusal `holder_` is the index of the action in the way or `kReserved`, and the
            // refused key is kept beside it. The capture ends either way, so another try needs a
            // new `start`.
            holder_ = actions.bindKey(action_, slot_, k);
            if (holder_ == -1) return finish(Result::Bound);
            refusedKey_ = k;
            return finish(Result::Refused);
        }
    } else {
        for (size_t i = 0; i < static_cast<size_t>(GamepadButton::Count); ++i) {
            GamepadButton b = static_cast<GamepadButton>(i);
            if (!in.wentDown(b)) continue;
            holder_ = actions.bindPad(action_, slot_, b);
            if (holder_ == -1) return finish(Result::Bound);
            refusedPad_ = b;
            return finish(Result::Refused);
        }
    }
    // Counted after the scan, so a press in the last frame still binds. With a timeout of 3, the
    // fourth update after `start` returns TimedOut, the first having been skipped.
    if (--framesLeft_ <= 0) return finish(Result::TimedOut);
    return state_;
}

}  // namespace ef
