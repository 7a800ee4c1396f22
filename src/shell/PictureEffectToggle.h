#pragma once
// The toggle buttons of the four picture effects. Each flips its own key between 0 and 1,
// shows green while its effect is on and its own colour while it is off, and has the
// scene's PictureEffects apply the change. A key holding anything else is left alone.

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "shell/SettingColors.h"
#include "shell/PictureEffects.h"

namespace shell {
template <const char* const& Key>
class PictureEffectToggle : public engine::Component {
public:
    /// The scene's picture effects; the first one in the scene when not set.
    engine::Ref<PictureEffects> pictureEffects;
    /// The button on this object, found before the first frame.
    engine::Ref<engine::Button> button;
    /// The button image's colour before the first frame: its colour while the effect is off.
    engine::Color offColor = engine::Color::white();

    static const char* key() { return Key; }

    void toggle() {
        const int value = engine::Prefs::getInt(Key);
        if (value == 0) engine::Prefs::setInt(Key, 1);
        else if (value == 1) engine::Prefs::setInt(Key, 0);
        recolour();
        applyEffects();
    }
    void refresh() {
        recolour();
        applyEffects();
    }

    void describe(engine::Fields& f) override {
        f("imageEffects", pictureEffects);
        // Found before the first frame; listed for copies and dumps.
        f("sprite", button);
        f("defCol", offColor);
    }
    static void messages(engine::MessageTable<PictureEffectToggle>& t) {
        t.template on<&PictureEffectToggle::toggle>("OnClick");
        t.template on<&PictureEffectToggle::refresh>("Check");
    }
    void onFirstFrame() override {
        button = getComponent<engine::Button>();
        if (engine::Graphic* image = setting_colors::imageOf(button.get())) offColor = image->color;
        refresh();
    }

private:
    void recolour() {
        engine::Graphic* image = setting_colors::imageOf(button.get());
        const int value = engine::Prefs::getInt(Key);
        if (image && value == 1) image->color = setting_colors::kOn;
        else if (image && value == 0) image->color = offColor;
    }
    void applyEffects() {
        if (!pictureEffects) pictureEffects = engine::findObjectOfType<PictureEffects>();
        if (PictureEffects* effects = pictureEffects.get()) effects->apply();
    }
};

namespace effect_keys {
inline constexpr const char* motionBlur = PictureEffects::kMotionBlur;
inline constexpr const char* bloom = PictureEffects::kBloom;
inline constexpr const char* ao = PictureEffects::kAO;
inline constexpr const char* hqLights = PictureEffects::kHQLights;
}  // namespace effect_keys

using MotionBlurToggle = PictureEffectToggle<effect_keys::motionBlur>;
using BloomToggle = PictureEffectToggle<effect_keys::bloom>;
using AmbientOcclusionToggle = PictureEffectToggle<effect_keys::ao>;
using HqLightsToggle = PictureEffectToggle<effect_keys::hqLights>;

}  // namespace shell
