#pragma once
// The seeded random source. Same seed, same sequence, on every host.

#include <cstdint>

#include "platform/math.h"

namespace engine {

struct Random {
    static void seed(uint64_t seed);
    /// An integer from lo up to but not including hi; lo itself when lo >= hi.
    static int range(int lo, int hi);
    /// A number from lo to hi, both included.
    static double range(double lo, double hi);
    static float range(float lo, float hi) { return static_cast<float>(range(double(lo), double(hi))); }
    /// A number from 0 to 1, both included.
    static double value();
    static Vec3 insideUnitSphere();
    static Vec2 insideUnitCircle();
    /// 0 up to but not including `count` (0 when count <= 1), worked out from `key` alone and
    /// drawn from no stream: for a pick that must move no sequence, keyed by a count of its own.
    static int fromKey(uint64_t key, int count);
};

/// A second stream, for what only looks or sounds different: which clip a sound plays, a pitch
/// wobble, a camera shake. `Random::seed` seeds it too, but it never draws from the game's own
/// stream, so these never shift the traffic's numbers. (A shake still moves the camera, which
/// the road and traffic place themselves by, so picks that come at odd moments, such as a
/// crash's clip, use `Random::fromKey` and keep even this stream in step.)
struct LooksRandom {
    /// An integer from lo up to but not including hi; lo itself when lo >= hi.
    static int range(int lo, int hi);
    /// A number from lo to hi, both included.
    static double range(double lo, double hi);
    static Vec3 insideUnitSphere();
};

}  // namespace engine
