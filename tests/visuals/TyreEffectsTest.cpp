// Slipping tyres: the marks they lay on the scene's skid marks and the ground particles
// they throw, trails that end when the slip does, and the mesh built after the frame.

#include "vehicle/VehicleFixture.h"
#include "platform/window.h"
#include "visuals/SkidMarks.h"
#include "visuals/TyreEffects.h"

namespace visuals {
using namespace engine;

namespace {

class Tyres : public vehicle::VehicleTest {
protected:
    // Headless drawing is started with a small 64 x 64 picture, so the frames that build the skid
    // mesh need no visible window.
    Tyres() {
        Window::startHeadlessDrawing(64, 64);
        flatRoad();
    }

    /// A strong rear-wheel-drive car that spins its tyres when it pulls away.
    TyreEffects& spinningCar() {
        parts = makeCar({.engineTorque = 9000, .tune = [](vehicle::CarController& car) {
                             car.object().addComponent<TyreEffects>();
                         }});
        // One step runs before the effects are looked up; the tests read the wheel list, skid
        // marks and particle systems straight after this call.
        steps(1);
        TyreEffects* effects = parts.object().getComponent<TyreEffects>();
        EXPECT_NE(effects, nullptr);
        return *effects;
    }

    // The larger size of the two slips, with the sign dropped, so wheelspin and sliding either way
    // count alike. A wheel in the air has no ground hit and reads as 0, which the tests take as
    // gripping.
    static double slip(const vehicle::CarWheel& wheel) {
        WheelHit hit;
        if (!wheel.physicsWheel()->getGroundHit(hit)) return 0;
        return std::max(std::fabs(hit.forwardSlip), std::fabs(hit.sidewaysSlip));
    }

    vehicle::CarParts parts;
};

TEST_F(Tyres, ASlippingTyreLaysATrailThatEndsWithTheSlip) {
    TyreEffects& effects = spinningCar();
    SkidMarks* marks = effects.skidmarks.get();
    ASSERT_NE(marks, nullptr) << "made from the settings' template";
    EXPECT_EQ(findObjectOfType<SkidMarks>(), marks);
    ASSERT_EQ(effects.wheels().size(), 4u);
    // Held by reference, so that each pass of the loop reads the index the last step left in
    // lastSkidmark.
    const TyreEffects::WheelTrail& rear = effects.wheels()[2];
    ASSERT_EQ(rear.wheel.get(), parts.wheels[2]);

    parts.car->gasInput = 1;
    long long laid = 0;
    int slippingSteps = 0, trailBreaks = 0;
    int last = -1;
    for (int i = 0; i < 150; ++i) {
        // A physics step reads the ground contact of the one before it.
        const bool slipping = slip(*parts.wheels[2]) > 0.25 && parts.body->velocity().length() > 1;
        steps(1);
        if (slipping) {
            ++slippingSteps;
            ASSERT_NE(rear.lastSkidmark, -1);
            const SkidMarkRing::Section& s = marks->ring().section(rear.lastSkidmark);
            // At the start of a trail `last` is still -1 from the gripping step before, so this
            // also checks that a new trail links to nothing.
            EXPECT_EQ(s.lastIndex, last) << "the trail goes on from the wheel's last section";
            EXPECT_GT(s.intensity, 0.0);
        } else {
            // Counts the step on which the index falls back to -1; a long stretch of grip is one
            // break.
            if (last != -1) ++trailBreaks;
            EXPECT_EQ(rear.lastSkidmark, -1);
        }
        last = rear.lastSkidmark;
        laid = marks->ring().numMarks();
    }
    ASSERT_GT(slippingSteps, 3) << "the launch spins the rear tyres";
    EXPECT_GE(trailBreaks, 1) << "the tyres found their grip";
    // The watched wheel lays one section per slipping step, so a larger total needs a second
    // wheel. The ring's count keeps rising after it wraps, so wrapping can't spoil the comparison.
    EXPECT_GT(laid, slippingSteps) << "both rear tyres marked";
    ASSERT_NE(marks->mesh(), nullptr);
    EXPECT_GT(marks->mesh()->vertexCount(), 0) << "the mesh was built after the frame";
    // Each quad brings four vertices of its own.
    EXPECT_EQ(marks->mesh()->vertexCount() % 4, 0);

}

TEST_F(Tyres, GroundParticlesFlyWhileTheTyreSlipsPastTheGroundsThreshold) {
    TyreEffects& effects = spinningCar();
    ParticleSystem* dust = effects.particles(2, 0);
    ASSERT_NE(dust, nullptr) << "one system per ground entry below each wheel";
    EXPECT_EQ(dust->object().parent(), &parts.wheels[2]->object());
    EXPECT_FALSE(dust->emissionEnabled);

    parts.car->gasInput = 1;
    bool flew = false;
    for (int i = 0; i < 150; ++i) {
        // Unlike the trail, the dust is expected on slip alone, with no condition on the car's
        // speed.
        const bool slipping = slip(*parts.wheels[2]) > 0.25;
        steps(1);
        EXPECT_EQ(dust->emissionEnabled, slipping) << "step " << i;
        flew = flew || dust->particleCount() > 0;
    }
    EXPECT_TRUE(flew);
    EXPECT_FALSE(dust->emissionEnabled) << "gripping again";
}

}  // namespace
}  // namespace visuals
