#pragma once
// What a level decides about the run and everything on the road reads: the game mode, the
// lighting and whether the car has been released. It sits next to the level's flow
// controller, which writes it; the cars, the traffic and the views only read it, so they
// need nothing of the level's flow.

#include <array>
#include <string>

#include "platform/engine.h"

namespace kit {

class RunState : public engine::Component {
public:
    enum class Mode { OneWay, TwoWay, TimeAttack, Bomb };
    enum class Lighting { Day, Night, Rainy, Snowy };

    // ---- Set by the scene --------------------------------------------------------------
    /// Lighting of the level.
    Lighting lighting = Lighting::Day;
    /// Game mode; the flow controller replaces it at creation by the mode of the level's number.
    Mode mode = Mode::OneWay;

    // ---- State ---------------------------------------------------------------------------
    /// The car is released and the run is measured.
    bool gameStarted = false;

    /// Set when the police car has stopped the player; it ends the run where the level has a
    /// police chase.
    static inline engine::ClassField<bool> policeStoppedPlayer{false};
    /// Why the level cannot go on (a fault in its content, such as no player car); the
    /// level asks the game to quit after writing it. Empty while the run can go on.
    static inline engine::ClassField<std::string> cannotGoOn{""};

    /// The scene's run state, searched once and cached; nullptr when the scene has none.
    static RunState* instance();

    void describe(engine::Fields& f) override;

private:
    static inline engine::ClassField<engine::Ref<RunState>> instance_{};
};

}  // namespace kit

template <>
struct engine::EnumNames<kit::RunState::Mode> {
    static constexpr std::array names{"OneWay", "TwoWay", "TimeAttack", "Bomb"};
};
template <>
struct engine::EnumNames<kit::RunState::Lighting> {
    static constexpr std::array names{"Day", "Night", "Rainy", "Snowy"};
};
