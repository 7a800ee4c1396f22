#pragma once
// The HUD's "+" popups for near misses, overtakes and stunts: a ring of ten copies of the
// first text below the displayer, so quick rewards never wait for a free popup. The newest
// stays fully visible for lifeTime, then every popup fades. Game time: a pause holds them.

#include <array>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace levelplay {
class PlayerHandler;

class ScorePopups : public engine::Component {
public:
    enum class Side { Left, Right, Center };

    /// The template popup: the first text among the children, hidden before the first frame.
    engine::Ref<engine::Text> scoreText;
    std::array<engine::Ref<engine::Text>, 10> scoreTexts{};
    /// The popup used last.
    int lastPopup = 0;
    /// s a new popup stays fully visible.
    double lifeTime = 1;
    /// s left for the newest popup.
    double timer = 0;
    /// Where the first popup rests, canvas units (anchored position).
    engine::Vec2 restingPosition;
    engine::Ref<engine::AudioSource> nearMissSound;

    /// Canvas units a popup moves towards its side.
    static constexpr double kSideOffset = 175;
    /// Fade per second (an interpolation factor).
    static constexpr double kFadeRate = 10;

    /// The scene's displayer, searched once and cached; nullptr when the scene has none.
    static ScorePopups* instance();
    /// The popup offset of a side, canvas units; false for a side that shows nothing.
    static bool offsetOfSide(Side side, double& offset);

    /// Shows "+score" on the next popup, `offset` canvas units sideways.
    void displayScore(int score, double offset);

    void describe(engine::Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    void onNearMiss(PlayerHandler* player, int score, Side side);

    static inline engine::ClassField<engine::Ref<ScorePopups>> instance_{};
    engine::SubscriptionId nearMissSubscription_ = 0;
};

}  // namespace levelplay

template <>
struct engine::EnumNames<levelplay::ScorePopups::Side> {
    static constexpr std::array names{"Left", "Right", "Center"};
};
