#pragma once
// A results row or button that slides in from off screen. Rows chain through
// playWhenThisEnds: each waits for its predecessor to slide in and count up before it
// starts, so the panel reads top to bottom. Real time, so it plays over a frozen level.

#include <array>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace levelplay {
class SlideInAnimation : public engine::Component {
public:
    enum class SlideFrom { Left, Right, Top, Bottom };

    // ---- Set by the scene --------------------------------------------------------------
    SlideFrom slideFrom = SlideFrom::Left;
    /// Slide in again whenever the object is enabled (and stay on after the slide).
    bool actWhenEnabled = false;
    bool playSound = true;
    /// The row that must finish (slide and count) before this one starts; none for the first.
    engine::Ref<SlideInAnimation> playWhenThisEnds;

    // ---- State ---------------------------------------------------------------------------
    engine::Ref<engine::RectTransform> rectTransform;
    /// The resting anchored position, canvas units.
    engine::Vec2 originalPosition;
    bool actNow = false;
    /// Slid in, and counted up when the row has a count.
    bool endedAnimation = false;
    engine::Ref<engine::AudioSource> slidingAudioSource;

    /// How far off its side a row waits, canvas units.
    static constexpr double kSideOffset = 1000;
    static constexpr double kVerticalOffset = 500;
    /// Canvas units per second of real time.
    static constexpr double kSlideSpeed = 1000;
    /// Closer than this to the resting place counts as arrived, canvas units.
    static constexpr double kEndTolerance = 0.05;

    /// Starts the slide (the panel broadcasts "Animate").
    void animate();

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<SlideInAnimation>& t);
    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

private:
    void moveOut();
    void arrive();
};

}  // namespace levelplay

template <>
struct engine::EnumNames<levelplay::SlideInAnimation::SlideFrom> {
    static constexpr std::array names{"Left", "Right", "Top", "Buttom"};
};
