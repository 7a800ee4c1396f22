// Which effects each picture quality level draws: skid marks with the levels that draw
// trails, tyre particles and exhaust smoke and flames with those that draw particles, and
// none of them in a run that draws no frames. The wheel models turn whenever frames are drawn.

#include "vehicle/VehicleFixture.h"
#include "platform/window.h"
#include "visuals/Exhaust.h"
#include "visuals/SkidMarks.h"
#include "visuals/TyreEffects.h"

namespace visuals {
using namespace engine;

namespace {

struct Seen {
    bool marks = false, dust = false, smoke = false, flame = false, wheelTurned = false;
};

class QualityLevels : public vehicle::VehicleTest {
protected:
    /// Pulls away hard in a car with every effect, for three seconds, and says what showed.
    Seen drive() {
        engine.clearWorld();
        flatRoad();
        vehicle::CarParts parts = makeCar({.engineTorque = 9000, .tune = [](vehicle::CarController& car) {
                                               car.tuning.useExhaustFlame = true;
                                               car.object().addComponent<TyreEffects>();
                                               SceneObject& model = createObject("Model", &car.object());
                                               car.rearLeftWheelTransform = &model;
                                           }});
        SceneObject* pipe = instantiate(TemplateRef{"templates/Exhaust"}, &parts.object());
        const Exhaust* exhaust = pipe->getComponent<Exhaust>();
        const ParticleSystem* smoke = pipe->getComponent<ParticleSystem>();
        const TyreEffects* effects = parts.object().getComponent<TyreEffects>();
        parts.car->gasInput = 1;
        Seen seen;
        for (int i = 0; i < 150; ++i) {
            steps(1);
            const SkidMarks* marks = effects->skidmarks.get();
            seen.marks = seen.marks || (marks && marks->ring().numMarks() > 0);
            for (int w = 0; w < 4; ++w)
                if (const ParticleSystem* dust = effects->particles(w, 0)) seen.dust = seen.dust || dust->particleCount() > 0;
            seen.smoke = seen.smoke || smoke->particleCount() > 0;
            seen.flame = seen.flame || exhaust->isBurning() || exhaust->flame->particleCount() > 0;
        }
        seen.wheelTurned = parts.car->rearLeftWheelTransform->transform().localRotation() != Quat::identity();
        return seen;
    }
};

TEST_F(QualityLevels, EachLevelDrawsItsEffects) {
    ASSERT_TRUE(Window::startHeadlessDrawing(64, 64));
    const auto& levels = Quality::levels();
    for (int level = 0; level < static_cast<int>(levels.size()); ++level) {
        Quality::setLevel(level);
        const Seen seen = drive();
        const Quality::Level& q = levels[static_cast<size_t>(level)];
        SCOPED_TRACE(q.name);
        EXPECT_EQ(seen.marks, q.trails);
        EXPECT_EQ(seen.dust, q.particles);
        EXPECT_EQ(seen.smoke, q.particles);
        EXPECT_EQ(seen.flame, q.particles);
        EXPECT_TRUE(seen.wheelTurned);
    }
    EXPECT_FALSE(levels[0].particles || levels[0].trails) << "the lowest level draws none of them";
    EXPECT_TRUE(levels[1].particles && levels[1].trails) << "a game starts at a level that draws them all";
}

TEST_F(QualityLevels, ARunThatDrawsNothingPaysForNone) {
    ASSERT_FALSE(Window::isDrawing());
    const Seen seen = drive();
    EXPECT_FALSE(seen.marks);
    EXPECT_FALSE(seen.dust);
    EXPECT_FALSE(seen.smoke);
    EXPECT_FALSE(seen.flame);
    EXPECT_FALSE(seen.wheelTurned);
}

}  // namespace
}  // namespace visuals
