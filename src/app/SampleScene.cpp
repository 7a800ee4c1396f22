// Components of the sample scene: a spinning marker and a ticker that logs the
// game clock, enough to show the frame loop, sequences and scheduled calls at work.

#include "platform/engine.h"

namespace app {
namespace {

class SampleSpinner : public engine::Component {
public:
    /// Turn rate, degrees per second.
    double degreesPerSecond = 90.0;
    void describe(engine::Fields& f) override { f("degreesPerSecond", degreesPerSecond); }
    void onFrame() override { transform().rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
};

class SampleTicker : public engine::Component {
public:
    /// Seconds between two log lines.
    double period = 2.0;
    engine::Ref<engine::SceneObject> spinner;
    void describe(engine::Fields& f) override {
        f("period", period);
        f("spinner", spinner);
    }
    void onFirstFrame() override {
        invokeRepeating(&SampleTicker::tick, period, period);
        startSequence(announce());
    }

private:
    void tick() {
        double yaw = spinner ? spinner->transform().eulerAngles().y : 0.0;
        engine::logLine("Tick at ", engine::Time::time(), " s, spinner heading ", static_cast<int>(yaw));
    }
    engine::Sequence announce() {
        co_await engine::WaitSeconds{1.0};
        engine::log("Sample scene running");
    }
};

}  // namespace

void registerSampleComponents() {
    engine::registerComponent<SampleSpinner>("SampleSpinner");
    engine::registerComponent<SampleTicker>("SampleTicker");
}

}  // namespace app
