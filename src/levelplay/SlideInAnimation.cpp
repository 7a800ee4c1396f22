/*
 * Moves a row from off screen to its resting place, steered by two flags: actNow lets onFrame
 * work, and endedAnimation stops it and releases the row chained behind. animate only sets the
 * first flag; the movement, the wait for the predecessor and the arrival all happen in onFrame. A
 * row with a CountUpAnimation below it hands over to that count on arrival instead of ending
 * itself.
 */
#include "levelplay/SlideInAnimation.h"

#include <cmath>

#include "levelplay/CountUpAnimation.h"
#include "shell/InterfaceSound.h"
#include "kit/HighwaySettings.h"
#include "shell/SoundSetting.h"

namespace levelplay {
using namespace engine;

void SlideInAnimation::describe(Fields& f) {
    f("slideFrom", slideFrom);
    f("actWhenEnabled", actWhenEnabled);
    f("playSound", playSound);
    f("playWhenThisEnds", playWhenThisEnds);
    f("actNow", actNow);
    f("endedAnimation", endedAnimation);
}

void SlideInAnimation::messages(MessageTable<SlideInAnimation>& t) {
    t.on<&SlideInAnimation::animate>("Animate");
}

void SlideInAnimation::onCreate() {
    rectTransform = getComponent<RectTransform>();
    // Must be read before moveOut overwrites the position; every later slide aims at it.
    if (RectTransform* rect = rectTransform.get()) originalPosition = rect->anchoredPosition;
    moveOut();
}

void SlideInAnimation::onEnable() {
    if (!actWhenEnabled) return;
    moveOut();
    endedAnimation = false;
    animate();
}

void SlideInAnimation::moveOut() {
    RectTransform* rect = rectTransform.get();
    if (!rect) return;
    switch (slideFrom) {
        // The start is absolute, not relative to the resting place: a row resting at x = 50
        // travels 1050 units from the left, about 1.05 s.
        case SlideFrom::Left: rect->anchoredPosition = {-kSideOffset, originalPosition.y}; break;
        case SlideFrom::Right: rect->anchoredPosition = {kSideOffset, originalPosition.y}; break;
        case SlideFrom::Top: rect->anchoredPosition = {originalPosition.x, kVerticalOffset}; break;
        case SlideFrom::Bottom: rect->anchoredPosition = {originalPosition.x, -kVerticalOffset}; break;
    }
}

void SlideInAnimation::animate() {
    if (shell::SoundSetting::isOn()) {
        const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
        slidingAudioSource = kit ? shell::InterfaceSound::shared(kit->labelSlideAudioClip, false, false) : nullptr;
    }
    actNow = true;
}

void SlideInAnimation::onFrame() {
    if (endedAnimation) {
        // The flag stays set on the disabled component, where the next row still reads it.
        if (!actWhenEnabled) setEnabled(false);
        return;
    }
    if (!actNow) return;
    if (const SlideInAnimation* before = playWhenThisEnds.get(); before && !before->endedAnimation) return;
    RectTransform* rect = rectTransform.get();
    if (!rect) {
        // With nothing to move, the row counts as ended so that the rows behind it aren't held up.
        endedAnimation = true;
        return;
    }

    auto distanceLeft = [&] {
        const Vec2 to = originalPosition - rect->anchoredPosition;
        return std::hypot(to.x, to.y);
    };
    if (const double left = distanceLeft(); left >= kEndTolerance) {
        AudioSource* sound = slidingAudioSource.get();
        if (playSound && sound && !sound->isPlaying()) sound->play();
        const double step = kSlideSpeed * Time::unscaledDeltaTime();
        // With a step of 20, 50 units left become 30, then 10, then exactly 0, so the row never
        // overshoots. The tolerance check above keeps left from being 0 in the division.
        rect->anchoredPosition = left <= step ? originalPosition
                                              : rect->anchoredPosition + (originalPosition - rect->anchoredPosition) * (step / left);
    }
    // Measured again after the move, so the arrival is handled in the same frame.
    if (distanceLeft() < kEndTolerance) arrive();
}

void SlideInAnimation::arrive() {
    if (AudioSource* sound = slidingAudioSource.get()) sound->stop();
    rectTransform->anchoredPosition = originalPosition;
    // The row's number counts up before the row counts as ended; the count ends it.
    if (CountUpAnimation* count = getComponentInChildren<CountUpAnimation>()) {
        // onFrame calls arrive every frame until endedAnimation is set, so a count already under
        // way must not be started again.
        if (!count->actNow) count->startCount();
    } else {
        endedAnimation = true;
    }
}

}  // namespace levelplay
