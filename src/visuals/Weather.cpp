#include "visuals/Weather.h"

#include <vector>

#include "platform/world.h"

namespace visuals {

using Lighting = kit::RunState::Lighting;

const WeatherLook& weatherLook(Lighting lighting) {
    // A clear day sees far into a pale haze; night fades into the dark sooner; rain and
    // snow shut the distance in to a couple of hundred metres.
    static const WeatherLook day{{0.2f, 0.44f, 0.84f, 1}, {0.68f, 0.79f, 0.91f, 1}, {0.7f, 0.79f, 0.88f, 1}, 140, 880};
    static const WeatherLook night = [] {
        WeatherLook l{{0.01f, 0.015f, 0.05f, 1}, {0.07f, 0.09f, 0.16f, 1}, {0.06f, 0.075f, 0.13f, 1}, 60, 520};
        l.lampIntensity = 2.4, l.lampRange = 21;
        return l;
    }();
    static const WeatherLook rainy = [] {
        WeatherLook l{{0.33f, 0.37f, 0.43f, 1}, {0.52f, 0.56f, 0.61f, 1}, {0.5f, 0.54f, 0.59f, 1}, 15, 260};
        l.wetness = 0.85, l.precipitation = true, l.kind = engine::PrecipitationKind::Rain;
        return l;
    }();
    static const WeatherLook snowy = [] {
        WeatherLook l{{0.6f, 0.65f, 0.72f, 1}, {0.84f, 0.87f, 0.91f, 1}, {0.85f, 0.87f, 0.9f, 1}, 10, 230};
        l.groundCover = {0.9f, 0.92f, 0.96f, 0.82f};
        l.precipitation = true, l.kind = engine::PrecipitationKind::Snow;
        return l;
    }();
    switch (lighting) {
        case Lighting::Night: return night;
        case Lighting::Rainy: return rainy;
        case Lighting::Snowy: return snowy;
        case Lighting::Day: break;
    }
    return day;
}

void applyWeather(const WeatherLook& look, engine::Environment& env) {
    env.sky = true;
    env.skyColor = look.sky;
    env.horizonColor = look.horizon;
    env.fogColor = look.fog;
    env.fogStart = look.fogStart;
    env.fogEnd = look.fogEnd;
    env.groundCover = look.groundCover;
    env.wetness = look.wetness;
    auto* falling = env.getComponent<engine::Precipitation>();
    if (!look.precipitation) {
        if (falling) falling->setEnabled(false);
        return;
    }
    if (!falling) falling = env.object().addComponent<engine::Precipitation>();
    falling->setEnabled(true);
    falling->kind = look.kind;
    if (look.kind == engine::PrecipitationKind::Snow) {
        // Big slow flakes, drifting with the wind.
        falling->count = 2600, falling->fallSpeed = 1.6, falling->wind = {0.7, 0, 0.4};
        falling->width = 0.045, falling->length = 0.09, falling->color = {0.97f, 0.98f, 1.0f, 0.9f};
        falling->radius = 14, falling->height = 12;
    } else {
        falling->count = 3000, falling->fallSpeed = 12, falling->wind = {0.8, 0, 0.3};
        falling->width = 0.012, falling->length = 0.75, falling->color = {0.78f, 0.82f, 0.9f, 0.42f};
        falling->radius = 16, falling->height = 14;
    }
}

void Weather::onFirstFrame() {
    auto* env = getComponent<engine::Environment>();
    if (!env) return;
    const kit::RunState* run = kit::RunState::instance();
    const WeatherLook& look = weatherLook(run ? run->lighting : Lighting::Day);
    applyWeather(look, *env);
    env->groundLayers = groundLayers;
    if (look.lampIntensity <= 0) return;
    // The street lamps are the point lights of the verges called "Lamp". The road pool keeps
    // its segments for the whole run, so the lamps there now are all there will be.
    std::vector<engine::Light*> lights;
    engine::findObjectsOfType(lights);
    for (engine::Light* l : lights) {
        if (l->type != engine::LightType::Point || l->object().name() != "Lamp") continue;
        l->intensity = look.lampIntensity;
        l->range = look.lampRange;
    }
}

}  // namespace visuals
