#pragma once
// The air of a level from its lighting: the sky, the fog of the distance, what lies on the
// ground (snow, or rain that wets it) and what falls (streaks of rain, flakes of snow), set
// on the scene's environment before the first frame. At night it switches the street lamps
// on (the point lights named "Lamp", dark by day), so the road under them shows their light.

#include "kit/RunState.h"
#include "platform/engine.h"
#include "platform/rendering.h"

namespace visuals {

/// What a lighting looks like.
struct WeatherLook {
    engine::Color sky, horizon, fog;
    double fogStart = 0, fogEnd = 0;
    /// Snow on upward faces (alpha: how much), and wetness (0 dry to 1 soaked).
    engine::Color groundCover{1, 1, 1, 0};
    double wetness = 0;
    /// What falls, if anything.
    bool precipitation = false;
    engine::PrecipitationKind kind = engine::PrecipitationKind::Rain;
    /// The street lamps' intensity and range, m (dark at 0).
    double lampIntensity = 0, lampRange = 18;
};

/// The look of one of the four lightings.
const WeatherLook& weatherLook(kit::RunState::Lighting lighting);

/// Sets a look on an environment (and adds or removes the precipitation on its object).
void applyWeather(const WeatherLook& look, engine::Environment& env);

class Weather : public engine::Component {
public:
    /// Layers whose upward faces take snow or rain (the road and the scenery).
    uint32_t groundLayers = 0x201u;

    void describe(engine::Fields& f) override { f("groundLayers", groundLayers); }
    /// Before the first frame, so the first frame already shows the weather.
    void onFirstFrame() override;
};

}  // namespace visuals
