/*
 * Turns rendered signals into seamless loops and 16-bit samples, working on copies.
 */
#include "assetgen/Dsp.h"

#include <algorithm>

namespace assetgen {

Signal loopCrossfade(const Signal& s, size_t length) {
    Signal out(s.begin(), s.begin() + long(std::min(length, s.size())));
    const size_t fade = std::min(s.size() - out.size(), out.size());
    for (size_t i = 0; i < fade; ++i) {
        float t = float(i) / float(fade);
        // At i = 0 this gives s[length], the sample that follows the loop's last one.
        out[i] = out[i] * t + s[length + i] * (1 - t);
    }
    return out;
}

std::vector<int16_t> toPcm(const Signal& s, float peak) {
    // The tiny floor keeps a silent signal from dividing by zero.
    float m = 1e-9f;
    for (float v : s) m = std::max(m, std::abs(v));
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = int16_t(std::clamp(s[i] / m * peak, -1.0f, 1.0f) * 32767);
    return out;
}

}  // namespace assetgen
