#pragma once
// A smooth curve through a few keys: the torque factor of one gear against wheel speed.
//
// Between keys it is a cubic Hermite spline. The first key is flat; every other key gets
// the mean of its neighbouring slopes, limited so the curve never overshoots a key
// (a key that is a peak or a trough gets a flat tangent). Before the first key the curve
// holds the first value, beyond the last key the last value.

#include <initializer_list>
#include <vector>

#include "platform/fields.h"

namespace vehicle {
class TorqueCurve {
public:
    struct Key {
        double time = 0;   ///< x: wheel speed, km/h
        double value = 0;  ///< y: torque factor
        void describe(engine::Fields& f) {
            f("time", time);
            f("value", value);
        }
    };

    /// Replaces the keys (sorted by time); reuses the curve's memory once it is large enough.
    void setKeys(std::initializer_list<Key> keys);
    const std::vector<Key>& keys() const { return keys_; }
    /// The curve at x; 0 for a curve without keys.
    double evaluate(double x) const;

    void describe(engine::Fields& f);

private:
    // Keys read from a data file arrive unsorted and without tangents: the first
    // evaluation prepares them.
    void prepare() const;
    mutable std::vector<Key> keys_;
    mutable std::vector<double> tangents_;
};

}  // namespace vehicle
