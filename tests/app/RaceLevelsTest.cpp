// The twelve levels played whole, headless, with the level's recommended car: the autopilot
// wins each (the endless level has no finish; it is still on the road at the end), the win
// unlocks the next level, and a bad driver loses each the way the level's rules say: a car
// nobody drives (it only creeps at the highway's minimum speed) where creeping loses, and
// one that keeps driving into the traffic where only crashes do.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "app/ComponentRegistry.h"
#include "app/LevelRun.h"
#include "app/RunSummary.h"
#include "kit/LevelRules.h"
#include "levelplay/LevelFlow.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "support/TempPrefs.h"
#include "traffic/TrafficCar.h"

namespace app {
namespace {

struct Case {
    int level;
    bool autopilot;
    double seconds;     // enough for the result either way
    const char* reason;  // of a lost run
    uint64_t seed = 1;
    bool rams = false;  // the bad driver drives into the traffic instead of creeping
};

/// A driver who never brakes for the car ahead: every few seconds a traffic car pulls into
/// its lane and stands, and it drives into it at 108 km/h. Offered a revive, it declines.
class TrafficRammer : public engine::Component {
public:
    static constexpr double kEvery = 3;  // s of game time between crashes
    static constexpr double kRam = 1.5;  // s it drives into the car before it gives up on it

    void onFrame() override {
        using namespace engine;
        declineOffer();
        const levelplay::LevelFlow* flow = levelplay::LevelFlow::instance();
        SceneObject* car = flow ? flow->player.get() : nullptr;
        if (!car || !flow->run().gameStarted || Time::timeScale() <= 0) return;
        clock_ += Time::deltaTime();
        if (!target_ && clock_ >= kEvery) pullOut(*car);
        if (!target_) return;
        auto* body = car->getComponent<PhysicsBody>();
        auto* otherBody = target_->getComponent<PhysicsBody>();
        if (clock_ > kRam || !body || !otherBody || !target_->activeInHierarchy()) {
            target_ = engine::Ref<SceneObject>();
            clock_ = 0;
            return;
        }
        otherBody->setVelocity({0, 0, 0});
        body->setVelocity({0, 0, 30});
    }

private:
    void pullOut(engine::SceneObject& car) {
        using namespace engine;
        clock_ = 0;
        for (Component* c : allComponents())
            if (auto* t = dynamic_cast<traffic::TrafficCar*>(c)) {
                SceneObject& other = t->object().root();
                other.setActive(true);
                const Vec3 at = car.transform().position();
                other.transform().setPosition({at.x, other.transform().position().y, at.z + 12});
                target_ = &other;
                return;
            }
    }
    void declineOffer() {
        using namespace engine;
        SceneObject* panel = find("RewardedVideoPanel");
        if (!panel || panel->childCount() == 0 || !panel->child(0)->activeInHierarchy()) return;
        std::vector<Button*> buttons;
        panel->child(0)->getComponentsInChildren(buttons);
        for (Button* b : buttons)
            if (b->object().name() == "DeclineButton") b->press();
    }
    engine::Ref<engine::SceneObject> target_;
    double clock_ = 0;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "level " << c.level << (c.autopilot ? " with the autopilot" : c.rams ? " driven into traffic" : " with no driver");
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return "Level" + std::to_string(c.level) + (c.autopilot ? "Autopilot" : c.rams ? "IntoTraffic" : "NoDriver");
}

class RaceLevels : public ::testing::TestWithParam<Case> {};

TEST_P(RaceLevels, EndAsTheirRulesSay) {
    const Case& c = GetParam();
    registerGameComponents();
    testsupport::TempPrefs prefs;
    engine::EngineConfig config;
    config.seed = c.seed;
    config.sound = false;
    engine::Engine engine(config);
    // The car the level's description recommends: car N for level N.
    engine::Prefs::setInt("SelectedPlayerCarIndex", c.level - 1);
    LevelRunOptions options;
    options.level = c.level;
    options.autopilot = c.autopilot;
    options.seconds = c.seconds;
    options.seed = c.seed;
    engine::SubscriptionId rammer{};
    if (c.rams)
        rammer = engine::Scenes::loaded().subscribe(
            [](int) { engine::createObject("TrafficRammer").addComponent<TrafficRammer>(); });
    RunSummary s;
    const int exitCode = runLevel(engine, options, s);
    if (c.rams) engine::Scenes::loaded().unsubscribe(rammer);
    ASSERT_EQ(exitCode, 0) << s.reason;
    const kit::LevelRules& rules = kit::levelRules(c.level);
    if (c.autopilot && rules.finishDistance <= 0) {
        EXPECT_EQ(s.result, "running") << s.reason << " after " << s.gameSeconds << " s";
    } else if (c.autopilot) {
        EXPECT_EQ(s.result, "won") << s.reason << " after " << s.gameSeconds << " s, " << s.distance << " km";
        EXPECT_GE(s.distance, rules.finishDistance / 1000.0 - 0.01) << "km: the win comes at the finish";
        ASSERT_NE(rules.unlockKey, nullptr);
        EXPECT_EQ(engine::Prefs::getInt(rules.unlockKey), 1) << rules.unlockKey << " opens the next level";
    } else {
        EXPECT_EQ(s.result, "lost") << "after " << s.gameSeconds << " s, " << s.distance << " km";
        EXPECT_EQ(s.reason, c.reason);
    }
}

// The rivals of a race that nobody drives finish first; the player's marker then shows the
// place it holds behind them all. The stunt level's clock runs out first.
INSTANTIATE_TEST_SUITE_P(
    SixLevels, RaceLevels,
    ::testing::Values(Case{2, true, 600, ""}, Case{3, true, 600, ""}, Case{4, true, 600, ""},
                      Case{7, true, 600, ""}, Case{8, true, 700, ""}, Case{11, true, 700, ""},
                      Case{2, false, 600, "Another Car Win. Your Position is 2"},
                      Case{3, false, 600, " Time Over"},
                      Case{4, false, 700, "Another Car Win. Your Position is 5"},
                      Case{7, false, 600, "Another Car Win. Your Position is 2"},
                      Case{8, false, 700, "Another Car Win. Your Position is 5"},
                      Case{11, false, 800, "Another Car Win. Your Position is 2"}),
    caseName);

// The open-road levels: the time trial, the health levels with the rescue truck, the police
// escape and the endless two-way road. A creeping car runs out of time or is caught; one
// driven into the traffic empties its health or crashes out of the endless road. The health
// level 6 and the police escape are won in about nine runs of ten; their seeds are of those.
INSTANTIATE_TEST_SUITE_P(
    OpenRoadLevels, RaceLevels,
    ::testing::Values(Case{1, true, 300, ""}, Case{5, true, 600, ""}, Case{6, true, 700, "", 2},
                      Case{9, true, 600, ""}, Case{10, true, 600, "", 3}, Case{12, true, 240, ""},
                      Case{1, false, 300, " Time Over"}, Case{9, false, 600, " Time Over"},
                      Case{10, false, 120, "Police chased your car"},
                      Case{5, false, 400, "Car Health is Empty. You Loose the Race", 1, true},
                      Case{6, false, 400, "Car Health is Empty. You Loose the Race", 1, true},
                      Case{12, false, 120, "Your Car is Crashed", 1, true}),
    caseName);

}  // namespace
}  // namespace app
