#pragma once
// The level flow controller. So far it carries only what the cars read of it: whether the
// run has started. Spawning, the start hold, pause and navigation come with the level flow.

#include <array>

#include "platform/engine.h"

class KX_GamePlayHandler : public engine::Component {
public:
    enum class Mode { OneWay, TwoWay, TimeAttack, Bomb };
    enum class DayOrNight { Day, Night, Rainy, Snowy };

    /// Lighting of the level, set by the scene.
    DayOrNight dayOrNight = DayOrNight::Day;
    /// Game mode of the level, set by the scene.
    Mode mode = Mode::OneWay;
    /// The car is released and the run is measured.
    bool gameStarted = false;

    void describe(engine::Fields& f) override;

    /// The scene's flow controller, searched once and cached; nullptr when the scene has none.
    static KX_GamePlayHandler* Instance();

private:
    static inline engine::ClassField<engine::Ref<KX_GamePlayHandler>> _instance{};
};

template <>
struct engine::EnumNames<KX_GamePlayHandler::Mode> {
    static constexpr std::array names{"OneWay", "TwoWay", "TimeAttack", "Bomb"};
};
template <>
struct engine::EnumNames<KX_GamePlayHandler::DayOrNight> {
    static constexpr std::array names{"Day", "Night", "Rainy", "Snowy"};
};
