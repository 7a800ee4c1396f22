#pragma once
// Small signal helpers for the sound generator: a seeded noise source, one-pole
// filters, envelopes, seamless loops and the conversion to 16-bit samples.

#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {

constexpr double kTwoPi = 6.283185307179586;

using Signal = std::vector<float>;

/// White noise in -1..1 from a fixed seed: the same file every build.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

/// One-pole low-pass at `hz`: call per sample.
struct LowPass {
    float a, y = 0;
    LowPass(double hz, int rate) : a(float(1 - std::exp(-kTwoPi * hz / rate))) {}
    float operator()(float x) { return y += a * (x - y); }
};
struct HighPass {
    LowPass lp;
    HighPass(double hz, int rate) : lp(hz, rate) {}
    float operator()(float x) { return x - lp(x); }
};

/// Makes a loop of `length` samples from a signal rendered longer: the overhang past the
/// end is cross-faded into the start, so the last sample flows into the first.
Signal loopCrossfade(const Signal& s, size_t length);
/// Scales to a peak of `peak` (0..1) and converts to 16-bit samples.
std::vector<int16_t> toPcm(const Signal& s, float peak);
/// Soft clipping, for grit without hard edges.
inline float soft(float x) { return std::tanh(x); }

}  // namespace assetgen
