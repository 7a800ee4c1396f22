// The picture effects: first-run defaults, the real-time light that "HQLights" switches, and
// the toggles that flip their keys.

#include <algorithm>
#include <string>
#include <vector>

#include "kit/HighwaySettings.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "shell/SettingColors.h"
#include "shell/PictureEffects.h"
#include "shell/PictureEffectToggle.h"
#include "shell/ShellFixture.h"

namespace shell {
using namespace engine;

namespace {

// Checks how the effects component and the toggle buttons work together through integer
// preferences. The component fills in missing keys and finds its light as it is added; a toggle
// flips its own key and recolours its button, and the light follows "HQLights". Only 0 and 1 carry
// a meaning, so other stored values must leave key, colour and light alone.
const Color kOwn{0.5f, 0.55f, 0.65f, 1};

class PictureEffectsTest : public ShellTest {
protected:
    // Both point into the current world. clearWorld() leaves them stale until openScene() sets
    // them again.
    SceneObject* light = nullptr;
    PictureEffects* effects = nullptr;

    void openScene() {
        // The light comes first because the first test expects directionalLightRT to point at it
        // with no frame run in between.
        light = &createObject("KX_DirectionalLight_RT");
        effects = createObject("KX_Camera").addComponent<PictureEffects>();
    }
};

}  // namespace

TEST_F(PictureEffectsTest, AFirstRunTakesTheKitsDefaultsAndKeepsStoredChoices) {
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    ASSERT_NE(kit, nullptr);
    // Stored before the scene opens and neither 0 nor 1, so a default written over it would show.
    Prefs::setInt("Bloom", 2);
    openScene();
    // A result of -1 would mean the key was never written, which a stored 0 must not be confused
    // with. The expected values come from the kit, so they follow its defaults.
    EXPECT_EQ(Prefs::getInt("MotionBlur", -1), kit->defaultBlur ? 1 : 0);
    EXPECT_EQ(Prefs::getInt("AO", -1), kit->defaultAO ? 1 : 0);
    EXPECT_EQ(Prefs::getInt("HQLights", -1), kit->defaultHQLights ? 1 : 0);
    EXPECT_EQ(Prefs::getInt("Bloom"), 2) << "a stored value stays, whatever it is";
    EXPECT_EQ(effects->directionalLightRT.get(), light);
}

TEST_F(PictureEffectsTest, TheHighQualityLightsSwitchTheRealTimeLight) {
    // For 0 and 1 the light starts in the opposite state, so passing takes a real switch. The
    // value 2 is tried from both states and must leave either one as it is.
    const struct Case {
        int stored;
        bool wasActive, active;
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("HQLights " + std::to_string(c.stored) + (c.wasActive ? ", light on" : ", light off"));
        engine.clearWorld();
        Prefs::setInt("HQLights", 1);
        openScene();
        light->setActive(c.wasActive);
        Prefs::setInt("HQLights", c.stored);
        effects->apply();
        EXPECT_EQ(light->activeSelf(), c.active);
    }
}

TEST_F(PictureEffectsTest, WithoutAPostProcessingStageTheOtherEffectsOnlyLogIt) {
    std::vector<std::string> lines;
    // The sink must be in place before the scene opens, since the line is written while the
    // component is added. It refers to the local list and copies each view into a string.
    const auto sink = addLogSink([&](std::string_view line) { lines.emplace_back(line); });
    openScene();
    removeLogSink(sink);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Post Processing Behaviour not found for image effects!"),
              lines.end());
}

TEST_F(PictureEffectsTest, TogglesFlipTheirKeyBetweenOffAndOnOnly) {
    const struct Case {
        int before, after;
        Color shows;
    } cases[] = {{0, 1, setting_colors::kOn}, {1, 0, kOwn}, {2, 2, kOwn}, {-3, -3, kOwn}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.before));
        // Opening with 0 leaves the light off and the button in its own colour. The key is then
        // changed directly, so what differs afterwards is the work of toggle().
        Prefs::setInt("HQLights", 0);
        engine.clearWorld();
        openScene();
        auto& toggle = button<HqLightsToggle>("HQLights", kOwn);
        engine.runFrame();
        Prefs::setInt("HQLights", c.before);
        toggle.toggle();
        EXPECT_EQ(Prefs::getInt("HQLights"), c.after);
        EXPECT_EQ(colourOf(toggle), c.shows) << "a value that is neither leaves the colour as it was";
        EXPECT_EQ(light->activeSelf(), c.after == 1) << "the light follows only 0 and 1";
    }

    // Each toggle owns its key; the three post-processing ones store and colour normally.
    const struct {
        const char* key;
        const char* type;
        // The lambdas capture nothing and so convert to a plain function pointer. This carries the
        // toggle's type into the loop, as button() needs it at compile time.
        Component* (*make)(PictureEffectsTest&);
    } toggles[] = {
        {"MotionBlur", "MotionBlurToggle", [](PictureEffectsTest& t) -> Component* { return &t.button<MotionBlurToggle>("B", kOwn); }},
        {"Bloom", "BloomToggle", [](PictureEffectsTest& t) -> Component* { return &t.button<BloomToggle>("B", kOwn); }},
        {"AO", "AmbientOcclusionToggle", [](PictureEffectsTest& t) -> Component* { return &t.button<AmbientOcclusionToggle>("B", kOwn); }},
    };
    for (const auto& t : toggles) {
        for (const char* key : {"MotionBlur", "Bloom", "AO"}) Prefs::setInt(key, 0);
        Component* toggle = t.make(*this);
        engine.runFrame();
        // The binding names the component and the method as text, so the type string must match
        // the component's name for the press to reach it.
        toggle->object().getComponent<Button>()->onClick.bindings.push_back(
            {&toggle->object(), t.type, "OnClick", {}});
        toggle->object().getComponent<Button>()->press();
        // All three keys were reset to 0, so exactly one may now be 1. The std::string makes this
        // a comparison of text, not of pointers.
        for (const char* key : {"MotionBlur", "Bloom", "AO"})
            EXPECT_EQ(Prefs::getInt(key), key == std::string(t.key) ? 1 : 0) << t.key << " clicked, " << key;
        EXPECT_EQ(colourOf(*toggle), setting_colors::kOn) << t.key;
    }
}

}  // namespace shell
