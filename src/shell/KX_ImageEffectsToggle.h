#pragma once
// The toggle buttons of the four picture effects. Each flips its own key between 0 and 1,
// shows green while its effect is on and its own colour while it is off, and has the
// scene's KX_ImageEffects apply the change. A key holding anything else is left alone.

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "shell/KX_ButtonColors.h"
#include "shell/KX_ImageEffects.h"

template <const char* const& Key>
class KX_ImageEffectsToggle : public engine::Component {
public:
    /// The scene's picture effects; the first one in the scene when not set.
    engine::Ref<KX_ImageEffects> imageEffects;
    /// The button on this object, found before the first frame.
    engine::Ref<engine::Button> sprite;
    /// The button image's colour before the first frame: its colour while the effect is off.
    engine::Color defCol = engine::Color::white();

    static const char* key() { return Key; }

    void OnClick() {
        const int value = engine::Prefs::getInt(Key);
        if (value == 0) engine::Prefs::setInt(Key, 1);
        else if (value == 1) engine::Prefs::setInt(Key, 0);
        Colour();
        ApplyEffects();
    }
    void Check() {
        Colour();
        ApplyEffects();
    }

    void describe(engine::Fields& f) override {
        f("imageEffects", imageEffects);
        // Found before the first frame; listed for copies and dumps.
        f("sprite", sprite);
        f("defCol", defCol);
    }
    static void messages(engine::MessageTable<KX_ImageEffectsToggle>& t) {
        t.template on<&KX_ImageEffectsToggle::OnClick>("OnClick");
        t.template on<&KX_ImageEffectsToggle::Check>("Check");
    }
    void onFirstFrame() override {
        sprite = getComponent<engine::Button>();
        if (engine::Graphic* image = kx_buttons::imageOf(sprite.get())) defCol = image->color;
        Check();
    }

private:
    void Colour() {
        engine::Graphic* image = kx_buttons::imageOf(sprite.get());
        const int value = engine::Prefs::getInt(Key);
        if (image && value == 1) image->color = kx_buttons::kOn;
        else if (image && value == 0) image->color = defCol;
    }
    void ApplyEffects() {
        if (!imageEffects) imageEffects = engine::findObjectOfType<KX_ImageEffects>();
        if (KX_ImageEffects* effects = imageEffects.get()) effects->Check();
    }
};

namespace kx_effect_keys {
inline constexpr const char* motionBlur = KX_ImageEffects::kMotionBlur;
inline constexpr const char* bloom = KX_ImageEffects::kBloom;
inline constexpr const char* ao = KX_ImageEffects::kAO;
inline constexpr const char* hqLights = KX_ImageEffects::kHQLights;
}  // namespace kx_effect_keys

using KX_ImageEffects_MotionBlur = KX_ImageEffectsToggle<kx_effect_keys::motionBlur>;
using KX_ImageEffects_Bloom = KX_ImageEffectsToggle<kx_effect_keys::bloom>;
using KX_ImageEffects_AO = KX_ImageEffectsToggle<kx_effect_keys::ao>;
using KX_ImageEffects_HQLights = KX_ImageEffectsToggle<kx_effect_keys::hqLights>;
