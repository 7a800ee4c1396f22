// Looping music: a calm menu track and three driving tracks, each eight bars of four
// chords with a pad, a bass line, an arpeggio and drums. Notes that ring past the end
// of the loop wrap around to its start, so the loop point is inaudible.

#include <algorithm>
#include <cmath>
#include <vector>

#include "assetgen/Dsp.h"
#include "assetgen/Generators.h"
#include "assetgen/Writers.h"

namespace assetgen {

namespace {

constexpr int kRate = 22050;

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

struct Chord {
    int root;                  ///< MIDI note of the bass
    std::vector<int> notes;    ///< MIDI notes of the pad and arpeggio
};

struct Track {
    const char* name;
    double bpm;
    std::vector<Chord> chords;  ///< two bars each
    bool drums, fourOnFloor;
    float arpLevel, padLevel, bassLevel;
    int arpSteps;               ///< notes per beat
};

class Mixer {
public:
    explicit Mixer(size_t length) : buf_(length, 0.0f) {}
    /// Adds a voice that starts at `start` seconds; samples beyond the end wrap around.
    template <class F>
    void add(double start, double seconds, F&& voice) {
        const size_t s0 = size_t(start * kRate), n = size_t(seconds * kRate);
        for (size_t i = 0; i < n; ++i) buf_[(s0 + i) % buf_.size()] += voice(double(i) / kRate);
    }
    Signal& signal() { return buf_; }

private:
    Signal buf_;
};

float saw(double phase) { return float(2 * (phase - std::floor(phase)) - 1); }
float pulse(double phase, double width) { return phase - std::floor(phase) < width ? 1.0f : -1.0f; }

Signal renderTrack(const Track& tr) {
    const double beat = 60.0 / tr.bpm, bar = 4 * beat;
    const size_t length = size_t(bar * 2 * double(tr.chords.size()) * kRate);
    Mixer mix(length);
    Noise noise(1234);
    for (size_t c = 0; c < tr.chords.size(); ++c) {
        const Chord& ch = tr.chords[c];
        const double t0 = double(c) * 2 * bar;
        // Pad: two detuned saws per note, slow attack and release, darkened.
        for (int note : ch.notes) {
            const double hz = midiHz(note);
            LowPass lp(1100, kRate);
            mix.add(t0, 2 * bar + 0.6, [&, hz](double t) {
                float env = float(std::min({1.0, t / 0.4, std::max(0.0, (2 * bar + 0.6 - t) / 0.6)}));
                return lp(0.5f * (saw(hz * t) + saw(hz * 1.006 * t))) * env * tr.padLevel * 0.18f;
            });
        }
        // Bass: eighth notes on the root, an octave jump on the off-beats.
        for (int k = 0; k < 16; ++k) {
            const double hz = midiHz(ch.root + ((k % 4 == 3) ? 12 : 0));
            LowPass lp(500, kRate);
            mix.add(t0 + k * beat / 2, beat / 2, [&, hz](double t) {
                float env = float(std::min(1.0, t / 0.005) * std::exp(-t * 5));
                return lp(saw(hz * t) + 0.6f * float(std::sin(kTwoPi * hz * t))) * env * tr.bassLevel * 0.5f;
            });
        }
        // Arpeggio: up and down the chord, a soft pulse with a plucked envelope.
        const int steps = 8 * tr.arpSteps;
        for (int k = 0; k < steps; ++k) {
            const size_t n = ch.notes.size();
            size_t idx = size_t(k) % (2 * n - 2);
            if (idx >= n) idx = 2 * n - 2 - idx;
            const double hz = midiHz(ch.notes[idx] + 12);
            const double step = beat / tr.arpSteps;
            LowPass lp(2600, kRate);
            mix.add(t0 + k * step, step * 2.5, [&, hz](double t) {
                float env = float(std::min(1.0, t / 0.003) * std::exp(-t * 9));
                return lp(pulse(hz * t, 0.3)) * env * tr.arpLevel * 0.16f;
            });
        }
        if (!tr.drums) continue;
        for (int b = 0; b < 8; ++b) {
            const double tb = t0 + b * beat;
            // Kick on every beat (or on one and three), snare on two and four, hats on eighths.
            if (tr.fourOnFloor || b % 2 == 0)
                mix.add(tb, 0.35, [](double t) {
                    double f = 45 + 90 * std::exp(-t * 30);
                    return float(std::sin(kTwoPi * f * t) * std::exp(-t * 9)) * 0.9f;
                });
            if (b % 2 == 1) {
                HighPass hp(900, kRate);
                mix.add(tb, 0.25, [&](double t) {
                    return (hp(noise.next()) * 0.6f + 0.35f * float(std::sin(kTwoPi * 190 * t))) * float(std::exp(-t * 16)) * 0.55f;
                });
            }
            for (double h : {0.0, 0.5}) {
                HighPass hp(6000, kRate);
                mix.add(tb + h * beat, 0.06, [&](double t) { return hp(noise.next()) * float(std::exp(-t * 60)) * 0.28f; });
            }
        }
    }
    Signal& s = mix.signal();
    for (float& v : s) v = soft(v * 1.1f);
    return s;
}

}  // namespace

bool writeMusic(const std::string& out) {
    const Track tracks[] = {
        // Menu: C major sevenths, unhurried, no drums.
        {"music_menu", 92, {{36, {60, 64, 67, 71}}, {33, {57, 60, 64, 67}}, {29, {57, 60, 65, 69}}, {31, {55, 59, 62, 67}}},
         false, false, 0.8f, 1.0f, 0.6f, 2},
        // Drive 1: A minor, i - VI - III - VII, four on the floor.
        {"music_drive_1", 124, {{33, {57, 60, 64}}, {29, {57, 60, 65}}, {36, {60, 64, 67}}, {31, {59, 62, 67}}},
         true, true, 1.0f, 0.8f, 1.0f, 4},
        // Drive 2: E minor, driving and darker.
        {"music_drive_2", 136, {{28, {55, 59, 64}}, {24, {55, 60, 64}}, {26, {54, 57, 62}}, {23, {54, 59, 62}}},
         true, true, 0.9f, 0.7f, 1.1f, 4},
        // Drive 3: D major, a bright cruise with a half-time beat.
        {"music_drive_3", 112, {{26, {62, 66, 69}}, {23, {59, 62, 66}}, {31, {59, 62, 67}}, {33, {61, 64, 69}}},
         true, false, 1.0f, 0.9f, 0.9f, 4},
    };
    for (const Track& t : tracks)
        if (!writeOgg(out + "/sounds/" + t.name + ".ogg", kRate, toPcm(renderTrack(t), 0.8f))) return false;
    return true;
}

}  // namespace assetgen
