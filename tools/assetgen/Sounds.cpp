// The game's sounds, synthesised: engine layers per engine voice, the car's effects
// (start, gear shift, crashes, reverse beep, wind, brakes and skids, nitrous, turbo,
// blow-off, horn, siren, indicator, exhaust pops), traffic, an explosion and the interface sounds.
//
// Loops are seamless: their tones are whole numbers of cycles over the loop, and their
// noise is rendered past the end and cross-faded back into the start.

#include <algorithm>
#include <cmath>
#include <functional>

#include "assetgen/Dsp.h"
#include "assetgen/Generators.h"
#include "assetgen/Writers.h"

namespace assetgen {

namespace {

constexpr int kRate = 22050;

Signal render(double seconds, int rate, const std::function<float(double t, size_t i)>& f) {
    Signal s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(double(i) / rate, i);
    return s;
}

/// Renders `seconds` plus a 0.1 s overhang and folds it into a seamless loop.
Signal loop(double seconds, int rate, const std::function<float(double t, size_t i)>& f) {
    return loopCrossfade(render(seconds + 0.1, rate, f), size_t(seconds * rate));
}

/// An engine's character: firing frequency of the low layer (Hz, even, so the half-order
/// rumble is a whole number of cycles too), harmonic roll-off, rumble, combustion noise
/// and how hard the sum is driven into the soft clipper.
struct Voice {
    const char* name;
    int firingHz;
    float rolloff, rumble, noise, drive;
};

constexpr Voice kVoices[] = {
    {"engine", 44, 0.9f, 0.35f, 0.35f, 1.6f},
    {"engine_small", 52, 0.75f, 0.2f, 0.45f, 1.4f},
    {"engine_big", 36, 1.05f, 0.6f, 0.3f, 2.2f},
    {"engine_high", 60, 0.65f, 0.15f, 0.3f, 1.8f},
    {"engine_truck", 26, 1.1f, 0.5f, 0.6f, 2.4f},
};

/// One engine layer of one second: a harmonic stack at the firing frequency, the
/// half-order rumble, and noise bursts on every firing, soft-clipped and low-passed.
Signal engineLayer(const Voice& v, int hz, float brightness, uint32_t seed) {
    Noise noise(seed);
    LowPass noiseLp(900 * brightness, kRate), tone(1800 * brightness, kRate);
    float phases[12];
    for (float& p : phases) p = noise.next() * 3.14159f;
    return loop(1.0, kRate, [&](double t, size_t) {
        float x = 0;
        for (int k = 1; k <= 12; ++k) {
            if (k * hz > 5000) break;
            x += std::pow(float(k), -v.rolloff) * float(std::sin(kTwoPi * k * hz * t + phases[k - 1]));
        }
        x += v.rumble * float(std::sin(kTwoPi * (hz / 2) * t));
        float gate = float(std::pow(0.5 + 0.5 * std::cos(kTwoPi * hz * t), 6));
        x += noiseLp(noise.next()) * gate * v.noise * 4;
        return tone(soft(v.drive * x * 0.5f));
    });
}

Signal engineStart() {
    Noise noise(77);
    LowPass lp(1500, kRate);
    double phase = 0, starter = 0;
    return render(1.8, kRate, [&](double t, size_t) {
        float out = 0;
        if (t < 1.0) {  // the starter motor turning the engine over
            starter += (190 + 25 * std::sin(kTwoPi * 9 * t)) / kRate;
            float crank = float(std::pow(std::abs(std::sin(kTwoPi * 4.5 * t)), 3));
            out += 0.25f * float(std::sin(kTwoPi * starter)) * (0.5f + 0.5f * crank) * float(std::min(1.0, (1.0 - t) * 8));
            out += 0.6f * lp(noise.next()) * crank;
        }
        if (t > 0.75) {  // it catches, revs up once and settles to idle
            double u = t - 0.75;
            double hz = 28 + 34 * std::exp(-std::pow((u - 0.25) / 0.18, 2)) + 6 * std::min(1.0, u * 3);
            phase += hz / kRate;
            float x = 0;
            for (int k = 1; k <= 8; ++k) x += float(std::sin(kTwoPi * k * phase)) / float(k);
            float gate = float(std::pow(0.5 + 0.5 * std::cos(kTwoPi * phase), 6));
            x += lp(noise.next()) * gate * 2;
            out += soft(1.8f * x) * 0.7f * float(std::min(1.0, u * 6)) * float(std::min(1.0, (1.8 - t) * 4));
        }
        return out;
    });
}

Signal gearShift() {
    Noise noise(5);
    HighPass hp(1200, kRate);
    return render(0.2, kRate, [&](double t, size_t) {
        float click = 0;
        for (double at : {0.0, 0.085}) {
            double u = t - at;
            if (u >= 0) click += hp(noise.next()) * float(std::exp(-u * 300)) + 0.6f * float(std::sin(kTwoPi * 95 * u) * std::exp(-u * 60));
        }
        return click;
    });
}

Signal crash(uint32_t seed, bool glass) {
    Noise noise(seed);
    LowPass lp(2600, kRate);
    HighPass hp(4000, kRate);
    struct Ring {
        float hz, decay, amp;
    } rings[6];
    for (Ring& r : rings) r = {300 + (noise.next() + 1) * 1100, 4 + (noise.next() + 1) * 3, 0.15f + (noise.next() + 1) * 0.1f};
    return render(1.1, kRate, [&](double t, size_t) {
        float x = 0.9f * float(std::sin(kTwoPi * (55 - 20 * t) * t) * std::exp(-t * 14));  // the thump
        x += 1.2f * lp(noise.next()) * float(std::exp(-t * 6));                           // the crunch
        for (const Ring& r : rings) x += r.amp * float(std::sin(kTwoPi * r.hz * t) * std::exp(-t * r.decay));
        if (glass && t > 0.05) {
            float sparkle = noise.next() > 0.985f ? 1.0f : 0.0f;
            x += 0.7f * hp(noise.next() * sparkle * 3) * float(std::exp(-(t - 0.05) * 4));
        }
        // Driven hard into the clipper: a crash is a dense, loud burst, not one click.
        return soft(2.2f * x);
    });
}

Signal beep(double seconds, double onFor, int hz) {
    return render(seconds, kRate, [&](double t, size_t) {
        if (t >= onFor) return 0.0f;
        float env = float(std::min({1.0, t / 0.005, (onFor - t) / 0.005}));
        return env * float(std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 3 * hz * t));
    });
}

Signal wind() {
    Noise noise(11);
    LowPass lo(160, kRate), hi(1100, kRate);
    return loop(4.0, kRate, [&](double t, size_t) {
        float n = noise.next(), band = hi(n) - lo(n);
        float gust = float(0.65 + 0.25 * std::sin(kTwoPi * 0.5 * t) + 0.1 * std::sin(kTwoPi * 1.25 * t + 1));
        return band * gust;
    });
}

/// Tyre squeal: a wavering, slightly detuned tone with a little road noise under it. A squeal
/// is a tone; mostly-noise reads as a hiss over the engine.
Signal skid() {
    Noise noise(13);
    LowPass lo(1800, kRate), hi(4200, kRate);
    return loop(2.0, kRate, [&](double t, size_t) {
        double wobble = 0.8 * std::sin(kTwoPi * 7 * t);
        float tone = float(std::sin(kTwoPi * 1150 * t + wobble) + 0.6 * std::sin(kTwoPi * 1725 * t + 1.5 * wobble) +
                           0.3 * std::sin(kTwoPi * 2300 * t + 2 * wobble));
        float n = noise.next();
        return 0.8f * tone + 0.35f * (hi(n) - lo(n));
    });
}

/// Brake pads on the discs: a low grinding rumble with a faint squeak on top.
Signal brake() {
    Noise noise(17);
    LowPass lp(420, kRate), lp2(160, kRate);
    return loop(2.0, kRate, [&](double t, size_t) {
        float rumble = lp2(lp(noise.next())) * float(0.8 + 0.2 * std::sin(kTwoPi * 6 * t));
        return 6.0f * rumble + 0.05f * float(std::sin(kTwoPi * 2210 * t));
    });
}

/// An exhaust pop: a sharp low bang with a short rattle of afterfire behind it.
Signal exhaustPop(uint32_t seed, double bangHz, double rattle) {
    Noise noise(seed);
    LowPass lp(1400, kRate), body(260, kRate);
    return render(0.32, kRate, [&](double t, size_t) {
        float bang = float(std::sin(kTwoPi * (bangHz - 40 * t) * t) * std::exp(-t * 38));
        float crack = lp(noise.next()) * float(std::exp(-t * 60));
        float after = 0;
        for (int k = 1; k <= 3; ++k) {
            double u = t - k * rattle;
            if (u > 0) after += 0.5f / float(k) * body(noise.next()) * float(std::exp(-u * 70));
        }
        return soft(1.4f * bang + 1.1f * crack + 2.0f * after);
    });
}

Signal nitrous() {
    Noise noise(19);
    HighPass hp(3000, kRate);
    LowPass lp(700, kRate);
    return loop(2.0, kRate, [&](double t, size_t) {
        float n = noise.next();
        return 0.8f * hp(n) + 1.2f * lp(n) + 0.25f * float(std::sin(kTwoPi * 82 * t));
    });
}

Signal turbo(int rate) {
    Noise noise(23);
    HighPass hp(6000, rate);
    return loop(1.0, rate, [&](double t, size_t) {
        return float(0.5 * std::sin(kTwoPi * 5200 * t) + 0.35 * std::sin(kTwoPi * 10400 * t) +
                     0.2 * std::sin(kTwoPi * 12600 * t)) +
               0.3f * hp(noise.next());
    });
}

Signal blowOff() {
    Noise noise(29);
    float y = 0;
    return render(0.6, kRate, [&](double t, size_t) {
        double cutoff = 7000 * std::exp(-t * 4) + 600;
        float a = float(1 - std::exp(-kTwoPi * cutoff / kRate));
        float n = noise.next();
        y += a * (n - y);
        float env = float(std::min(1.0, t / 0.01) * std::exp(-t * 7));
        return (n - y * 0.6f) * env;
    });
}

Signal horn() {
    LowPass lp(2400, kRate);
    return loop(1.0, kRate, [&](double t, size_t) {
        float x = 0;
        for (int hz : {415, 523})
            for (int k = 1; k <= 7; ++k) x += float(std::sin(kTwoPi * k * hz * t)) / float(k);
        return lp(soft(0.9f * x));
    });
}

/// A police wail rising and falling over 4 s; its centre frequency times the loop is a
/// whole number, so the phase meets itself at the loop point.
Signal siren() {
    LowPass lp(3500, kRate);
    return loop(4.0, kRate, [&](double t, size_t) {
        const double fc = 950, fd = 380, T = 4;
        double phase = fc * t - fd * T / kTwoPi * std::cos(kTwoPi * t / T);
        float x = float(std::sin(kTwoPi * phase) + 0.45 * std::sin(2 * kTwoPi * phase) + 0.2 * std::sin(3 * kTwoPi * phase));
        return lp(soft(1.2f * x));
    });
}

Signal indicatorTick() {
    return render(0.07, kRate, [&](double t, size_t) {
        return float(std::sin(kTwoPi * 2600 * t) * std::exp(-t * 400) + 0.6 * std::sin(kTwoPi * 620 * t) * std::exp(-t * 90));
    });
}

Signal trafficEngine() {
    Voice v{"traffic", 38, 1.0f, 0.4f, 0.4f, 1.5f};
    return engineLayer(v, 38, 0.8f, 31);
}

Signal explosion() {
    Noise noise(37);
    float y = 0, y2 = 0;
    return render(2.6, kRate, [&](double t, size_t) {
        double cutoff = 3800 * std::exp(-t * 2.2) + 180;
        float a = float(1 - std::exp(-kTwoPi * cutoff / kRate));
        float n = noise.next();
        y += a * (n - y);
        y2 += a * (y - y2);
        float env = float(std::min(1.0, t / 0.004) * (0.75 * std::exp(-t * 2.5) + 0.25 * std::exp(-t * 0.9)));
        float boom = float(std::sin(kTwoPi * (48 - 14 * t) * t) * std::exp(-t * 2.2));
        float crackle = noise.next() > 0.995f && t < 1.2 ? noise.next() * float(std::exp(-t * 3)) : 0.0f;
        return soft(2.5f * y2 * env + 1.2f * boom + crackle);
    });
}

Signal whoosh(double seconds, double peakAt, uint32_t seed) {
    Noise noise(seed);
    float y = 0;
    return render(seconds, kRate, [&](double t, size_t) {
        double u = t / seconds;
        double cutoff = 500 + 3500 * std::sin(3.14159 * u);
        float a = float(1 - std::exp(-kTwoPi * cutoff / kRate));
        float n = noise.next();
        y += a * (n - y);
        float env = float(std::exp(-std::pow((t - peakAt) / (seconds * 0.3), 2)));
        return y * env;
    });
}

Signal nearMiss() {
    Signal s = whoosh(0.6, 0.18, 41);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate - 0.12;
        if (t > 0) s[i] = s[i] * 1.5f + 0.45f * float((std::sin(kTwoPi * 1320 * t) + 0.5 * std::sin(kTwoPi * 1980 * t)) * std::exp(-t * 7));
    }
    return s;
}

/// The garage's purchase: two bright bell notes a fifth apart over a short rattle of coins.
Signal purchase() {
    Noise noise(73);
    return render(0.7, kRate, [&](double t, size_t) {
        auto bell = [&](double start, double hz) {
            double u = t - start;
            if (u < 0) return 0.0;
            return (std::sin(kTwoPi * hz * u) + 0.4 * std::sin(kTwoPi * hz * 2.76 * u)) * std::exp(-u * 6);
        };
        double coins = t < 0.25 ? noise.next() * 0.25 * std::exp(-t * 14) * (std::sin(kTwoPi * 90 * t) > 0.3 ? 1 : 0) : 0;
        return float(0.5 * bell(0.0, 1318.5) + 0.5 * bell(0.09, 1975.5) + coins);
    });
}

bool ogg(const std::string& out, const std::string& name, const Signal& s, float peak = 0.85f, int rate = kRate) {
    return writeOgg(out + "/sounds/" + name + ".ogg", rate, toPcm(s, peak));
}
bool wav(const std::string& out, const std::string& name, const Signal& s, float peak = 0.85f) {
    return writeWav(out + "/sounds/" + name + ".wav", kRate, toPcm(s, peak));
}

}  // namespace

bool writeSounds(const std::string& out) {
    bool ok = true;
    uint32_t seed = 1;
    for (const Voice& v : kVoices) {
        const std::string n = v.name;
        ok = ok && ogg(out, n + "_idle", engineLayer(v, (v.firingHz * 6 / 10) & ~1, 0.7f, seed++), 0.7f) &&
             ogg(out, n + "_low", engineLayer(v, v.firingHz, 0.8f, seed++), 0.8f) &&
             ogg(out, n + "_med", engineLayer(v, (v.firingHz * 17 / 10) & ~1, 1.0f, seed++), 0.8f) &&
             ogg(out, n + "_high", engineLayer(v, (v.firingHz * 28 / 10) & ~1, 1.3f, seed++), 0.8f);
    }
    return ok && wav(out, "engine_start", engineStart()) && wav(out, "gear_shift", gearShift(), 0.6f) &&
           wav(out, "crash_1", crash(43, false)) && wav(out, "crash_2", crash(47, true)) && wav(out, "crash_3", crash(53, false)) &&
           ogg(out, "reverse_beep", beep(1.0, 0.45, 1000), 0.5f) && ogg(out, "wind", wind(), 0.7f) &&
           ogg(out, "skid", skid(), 0.7f) && ogg(out, "brake", brake(), 0.6f) && ogg(out, "nitrous", nitrous(), 0.7f) &&
           ogg(out, "turbo", turbo(44100), 0.5f, 44100) && wav(out, "blow_off", blowOff(), 0.7f) &&
           ogg(out, "horn", horn(), 0.7f) && ogg(out, "siren", siren(), 0.7f) && wav(out, "indicator", indicatorTick(), 0.5f) &&
           ogg(out, "traffic_engine", trafficEngine(), 0.7f) && wav(out, "explosion", explosion(), 0.95f) &&
           wav(out, "near_miss", nearMiss(), 0.7f) && wav(out, "label_slide", whoosh(0.3, 0.1, 59), 0.5f) &&
           wav(out, "counting", beep(0.035, 0.03, 1800), 0.35f) && wav(out, "bomb_beep", beep(0.16, 0.14, 1500), 0.6f) &&
           wav(out, "purchase", purchase(), 0.7f) && wav(out, "exhaust_pop_1", exhaustPop(61, 90, 0.045), 0.8f) &&
           wav(out, "exhaust_pop_2", exhaustPop(67, 75, 0.06), 0.8f) && wav(out, "exhaust_pop_3", exhaustPop(71, 105, 0.035), 0.8f);
}

}  // namespace assetgen
