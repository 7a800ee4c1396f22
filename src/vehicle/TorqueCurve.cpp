/*
 * Evaluates a smooth curve through sorted keys, with one tangent stored per key. The keys may
 * change through setKeys or describe; the first prepares the tangents at once, the second empties
 * them so that evaluate does it on its next call. Sorting happens only in that preparation, so
 * evaluate relies on the two arrays having the same size.
 */
#include "vehicle/TorqueCurve.h"

#include <algorithm>
#include <cmath>

namespace vehicle {
void TorqueCurve::setKeys(std::initializer_list<Key> keys) {
    keys_.assign(keys.begin(), keys.end());
    tangents_.clear();
    prepare();
}

void TorqueCurve::prepare() const {
    std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    const size_t n = keys_.size();
    tangents_.assign(n, 0.0);
    auto slope = [&](size_t i) {
        double dx = keys_[i + 1].time - keys_[i].time;
        // Two keys at the same time would divide by zero; their slope counts as flat.
        return dx > 0 ? (keys_[i + 1].value - keys_[i].value) / dx : 0.0;
    };
    for (size_t i = 1; i < n; ++i) {
        double before = slope(i - 1);
        if (i + 1 == n) {
            tangents_[i] = before;
            continue;
        }
        double after = slope(i);
        if (before * after <= 0) continue;  // a peak or a trough stays flat
        double m = 0.5 * (before + after);
        // Slopes of 1 and 10 have the mean 5.5, but the limit is 3 x 1, so the tangent becomes 3.
        double limit = 3.0 * std::min(std::fabs(before), std::fabs(after));
        tangents_[i] = std::clamp(m, -limit, limit);
    }
    // The last segment must not overshoot either: its end slope is capped like the others.
    if (n >= 2) {
        double last = slope(n - 2);
        tangents_[n - 1] = std::clamp(tangents_[n - 1], -3.0 * std::fabs(last), 3.0 * std::fabs(last));
    }
}

double TorqueCurve::evaluate(double x) const {
    const size_t n = keys_.size();
    if (n == 0) return 0.0;
    if (tangents_.size() != n) prepare();
    if (x <= keys_.front().time) return keys_.front().value;
    if (x >= keys_.back().time) return keys_.back().value;
    size_t i = 0;
    while (i + 2 < n && x >= keys_[i + 1].time) ++i;
    const Key& a = keys_[i];
    const Key& b = keys_[i + 1];
    double dx = b.time - a.time;
    if (dx <= 0) return b.value;
    double t = (x - a.time) / dx;
    double t2 = t * t, t3 = t2 * t;
    double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return h00 * a.value + h10 * dx * tangents_[i] + h01 * b.value + h11 * dx * tangents_[i + 1];
}

void TorqueCurve::describe(engine::Fields& f) {
    f("keys", keys_);
    // Fields may just have loaded new keys, whose number can equal the old one; only emptied
    // tangents make evaluate prepare again.
    tangents_.clear();
}

}  // namespace vehicle
