#pragma once
// Game time and real time.
// Game time is scaled by the time scale and stops at 0; real time does not.

#include <cstdint>

namespace engine {

struct Time {
    static double timeScale();
    /// 0 stops game time (pause, results); waits in game time stop with it.
    static void setTimeScale(double scale);
    /// Scaled duration of this frame; the physics step length inside physics callbacks.
    static double deltaTime();
    /// Real duration of this frame.
    static double unscaledDeltaTime();
    /// The physics step length in seconds (0.02 unless the vehicle settings change it).
    static double fixedDeltaTime();
    static void setFixedDeltaTime(double seconds);
    /// Game seconds since start, and since the current scene was loaded.
    static double time();
    static double timeSinceLevelLoad();
    /// Real seconds since start.
    static double realtimeSinceStartup();
    static int64_t frameCount();
    /// True while physics-step callbacks run.
    static bool inPhysicsStep();
};

}  // namespace engine
