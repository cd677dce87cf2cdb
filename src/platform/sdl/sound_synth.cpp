/*
 * Computes the sound effects and music as single-channel float samples, with no audio files.
 * synthesize() picks a recipe by name, and add() mixes each voice of it into one buffer that grows
 * as needed. smooth() filters whatever the buffer holds at that moment, so the order of calls in a
 * recipe shapes the sound. Nothing random or remembered enters, so the same name and rate give the
 * same samples.
 */
#include "platform/sdl/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ef {

namespace {

constexpr double kTau = 6.283185307179586;

// Adds one voice over [start, start + length) seconds: a phase-accumulating oscillator whose
// frequency may glide, shaped by an attack / exponential decay envelope.
struct Note {
    double start = 0, length = 0.2;
    // A glide needs freq above zero, because add() divides by it. Noise ignores the phase, so its
    // voices can pass 0.
    double freq = 440, freqEnd = 0;    // 0: no glide
    // The decay runs from the first sample, under the linear attack: a rate of 6 leaves exp(-1.2),
    // about 0.30, after 0.2 s.
    double attack = 0.005, decay = 6;  // decay rate per second
    double gain = 0.3;
    enum Wave { Sine, Triangle, Square, Noise } wave = Sine;
    double vibrato = 0;  // semitone depth at 6 Hz
};

// Adds to what is already in the buffer, so voices may overlap in time. The buffer only grows
// here, and rate must be positive.
void add(std::vector<float>& out, int rate, const Note& n) {
    auto first = static_cast<size_t>(n.start * rate);
    auto count = static_cast<size_t>(n.length * rate);
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    double phase = 0;
    // The fixed seed gives each noise voice the same sequence.
    uint32_t noise = 0x1234567u;
    // Per-sample factors instead of pow / exp on every sample: the glide and the decay are geometric.
    double glide = n.freqEnd > 0 ? std::pow(n.freqEnd / n.freq, 1.0 / (n.length * rate)) : 1.0;
    // Equal ratios per sample make the pitch move evenly to the ear: a glide from 280 to 720 Hz is
    // at about 449 Hz halfway through, not 500.
    double decayStep = std::exp(-n.decay / rate), env = 1, f0 = n.freq;
    for (size_t i = 0; i < count; ++i, f0 *= glide, env *= decayStep) {
        double t = static_cast<double>(i) / rate;
        double f = f0;
        if (n.vibrato > 0) f *= 1 + (std::pow(2.0, n.vibrato / 12) - 1) * std::sin(kTau * 6 * t);
        // Phase counts cycles and is wrapped to 0..1. Summing small steps keeps the wave
        // continuous while the frequency changes, which computing it from f * t would not.
        phase += f / rate;
        phase -= std::floor(phase);
        double v = 0;
        switch (n.wave) {
            case Note::Sine:
                v = std::sin(kTau * phase);
                break;
            case Note::Triangle:
                // Phase 0 gives 1 and phase 0.5 gives -1, so the wave starts at its peak and
                // relies on the attack to begin quietly.
                v = 4 * std::fabs(phase - 0.5) - 1;
                break;
            case Note::Square:
                v = phase < 0.5 ? 0.6 : -0.6;
                break;
            case Note::Noise:
                // Unsigned arithmetic wraps by definition, which this generator depends on. The
                // top 24 bits divided by 2^23 give 0 to just under 2, shifted to -1..1.
                noise = noise * 1664525u + 1013904223u;
                v = static_cast<double>(noise >> 8) / (1 << 23) - 1;
                break;
        }
        double shape = std::min(1.0, t / n.attack) * env;
        // A short release at the very end so no voice stops with a click.
        double tail = std::min(1.0, (n.length - t) / 0.01);
        out[first + i] += static_cast<float>(v * shape * tail * n.gain);
    }
}

// A gentle one-pole low-pass for noise and for the music's edge.
void smooth(std::vector<float>& s, double amount) {
    // Each output moves from the previous one towards the input by the given share: 1 changes
    // nothing, smaller values dull the sound more. The share is per sample, so the cutoff shifts
    // with the sample rate.
    float y = 0;
    for (float& x : s) y = x = static_cast<float>(y + (x - y) * amount);
}

std::vector<float> music(int rate) {
    // Four bars of a slow Am - F - C - G at 96 bpm: soft pad and a triangle arpeggio.
    const double beat = 60.0 / 96, bar = beat * 4;
    const double chords[4][3] = {
        {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {196.0, 261.63, 329.63}, {196.0, 246.94, 293.66}};
    // A beat is 0.625 s and a bar 2.5 s, so the piece lasts 10 s.
    std::vector<float> out(static_cast<size_t>(bar * 4 * rate), 0.0f);
    for (int c = 0; c < 4; ++c) {
        for (double f : chords[c])
            add(out, rate,
                {.start = c * bar, .length = bar, .freq = f, .attack = 0.3, .decay = 0.6, .gain = 0.05});
        for (int step = 0; step < 8; ++step) {
            // Steps cycle through the three chord notes an octave up, with every fourth step two
            // octaves up: in the first bar, step 3 plays 220 * 4 = 880 Hz.
            double f = chords[c][step % 3] * (step % 4 == 3 ? 4 : 2);
            add(out, rate,
                {.start = c * bar + step * beat / 2,
                 .length = beat / 2,
                 .freq = f,
                 .attack = 0.01,
                 .decay = 5,
                 .gain = 0.06,
                 .wave = Note::Triangle});
        }
        // The bass is the first chord note an octave down, so the third bar's C chord rests on a G
        // at 98 Hz.
        add(out, rate,
            {.start = c * bar,
             .length = beat,
             .freq = chords[c][0] / 2,
             .attack = 0.02,
             .decay = 3,
             .gain = 0.1});
    }
    // Keeps the length at four bars even if a voice made the buffer grow.
    out.resize(static_cast<size_t>(bar * 4 * rate));
    return out;
}

}  // namespace

// A name added here needs its own branch in synthesize(), or it yields no samples.
const std::vector<std::string>& soundNames() {
    static const std::vector<std::string> names = {"jump",   "death", "win",   "click", "door",
                                                   "pickup", "pop",   "throw", "music",
                                                   // Props: bubble release, vanishing box, jet pad.
                                                   "bubble", "vanish", "jet",
                                                   // Devices: a lever tipping over, a pressure button.
                                                   "lever", "button"};
    return names;
}

// An unknown name matches no branch and returns an empty buffer.
std::vector<float> synthesize(const std::string& name, int rate) {
    std::vector<float> s;
    if (name == "jump") {
        add(s, rate, {.length = 0.2, .freq = 280, .freqEnd = 720, .decay = 10, .gain = 0.25});
        add(s, rate,
            {.length = 0.15, .freq = 560, .freqEnd = 1440, .decay = 14, .gain = 0.05, .wave = Note::Square});
    } else if (name == "death") {
        add(s, rate,
            {.length = 0.7,
             .freq = 520,
             .freqEnd = 110,
             .decay = 3,
             .gain = 0.22,
             .wave = Note::Triangle,
             .vibrato = 0.6});
        add(s, rate,
            {.start = 0.05, .length = 0.4, .freq = 0, .decay = 6, .gain = 0.06, .wave = Note::Noise});
    } else if (name == "win") {
        const double notes[] = {523.25, 659.25, 783.99, 1046.5};
        for (int i = 0; i < 4; ++i) {
            // Later notes start 0.12 s later but last 0.1 s less, so all four end close together,
            // between 0.70 and 0.76 s.
            add(s, rate,
                {.start = i * 0.12, .length = 0.7 - i * 0.1, .freq = notes[i], .decay = 4, .gain = 0.16});
            add(s, rate, {.start = i * 0.12, .length = 0.4, .freq = notes[i] * 2, .decay = 8, .gain = 0.04});
        }
    } else if (name == "click") {
        add(s, rate,
            {.length = 0.04, .freq = 1400, .freqEnd = 900, .attack = 0.001, .decay = 60, .gain = 0.2});
    } else if (name == "door") {
        add(s, rate,
            {.length = 0.5,
             .freq = 90,
             .freqEnd = 120,
             .attack = 0.05,
             .decay = 4,
             .gain = 0.2,
             .wave = Note::Triangle});
        add(s, rate,
            {.length = 0.45, .freq = 0, .attack = 0.05, .decay = 5, .gain = 0.05, .wave = Note::Noise});
        // The chime, two notes a fifth apart, enters over the end of the rumble and extends the
        // sound to 0.95 s.
        add(s, rate, {.start = 0.35, .length = 0.6, .freq = 880, .decay = 5, .gain = 0.12});
        add(s, rate, {.start = 0.35, .length = 0.6, .freq = 1318.5, .decay = 6, .gain = 0.06});
    } else if (name == "pickup") {
        add(s, rate, {.length = 0.12, .freq = 987.77, .decay = 12, .gain = 0.18});
        add(s, rate, {.start = 0.07, .length = 0.3, .freq = 1479.98, .decay = 9, .gain = 0.18});
    } else if (name == "pop") {
        add(s, rate,
            {.length = 0.09, .freq = 900, .freqEnd = 260, .attack = 0.001, .decay = 30, .gain = 0.3});
    } else if (name == "throw") {
        add(s, rate,
            {.length = 0.28, .freq = 0, .attack = 0.08, .decay = 9, .gain = 0.25, .wave = Note::Noise});
        // Filtered before the tone is added, so only the noise is dulled.
        smooth(s, 0.15);
        add(s, rate, {.length = 0.2, .freq = 400, .freqEnd = 200, .attack = 0.02, .decay = 10, .gain = 0.08});
    } else if (name == "bubble") {
        // A soft rising blub.
        add(s, rate, {.length = 0.18, .freq = 220, .freqEnd = 660, .attack = 0.01, .decay = 14, .gain = 0.2});
    } else if (name == "vanish") {
        // Glass crumbling: a falling shimmer over a short rustle.
        add(s, rate, {.length = 0.5, .freq = 0, .attack = 0.01, .decay = 7, .gain = 0.12, .wave = Note::Noise});
        smooth(s, 0.3);
        add(s, rate, {.length = 0.45, .freq = 1760, .freqEnd = 440, .decay = 6, .gain = 0.08, .wave = Note::Triangle});
    } else if (name == "jet") {
        // A steady hiss of air, loopable: no decay.
        add(s, rate, {.length = 1.0, .freq = 0, .attack = 0.001, .decay = 0, .gain = 0.08, .wave = Note::Noise});
        // With decay 0 the envelope stays at 1, leaving only the short ramps at both ends from
        // add().
        smooth(s, 0.08);
    } else if (name == "lever") {
        // A metal clunk: a low knock with a short rattle.
        add(s, rate, {.length = 0.16, .freq = 180, .freqEnd = 90, .attack = 0.001, .decay = 24, .gain = 0.3});
        add(s, rate, {.length = 0.08, .freq = 0, .attack = 0.001, .decay = 40, .gain = 0.1, .wave = Note::Noise});
        add(s, rate, {.start = 0.05, .length = 0.1, .freq = 620, .decay = 30, .gain = 0.06, .wave = Note::Square});
    } else if (name == "button") {
        // A soft press: a dull thump and a click.
        add(s, rate, {.length = 0.12, .freq = 140, .freqEnd = 70, .attack = 0.002, .decay = 28, .gain = 0.25});
        add(s, rate, {.length = 0.03, .freq = 2200, .freqEnd = 1600, .attack = 0.001, .decay = 80, .gain = 0.08});
    } else if (name == "music") {
        s = music(rate);
        smooth(s, 0.6);
    }
    // add() sums voices without a limit, so the range is enforced last, after all mixing and
    // filtering.
    for (float& x : s) x = std::clamp(x, -1.0f, 1.0f);
    return s;
}

}  // namespace ef
