/*
 * Slides an interface element from off its place to where it was laid out, optionally after
 * another element has ended. Animate() only arms the slide; onFrame() moves the element in
 * unscaled time, so it also runs while the game is frozen. On arrival a count animation below it
 * may still have to finish before the element counts as ended, which is what releases the next in
 * a chain.
 */
#include "levelplay/KX_ButtonSlideAnimation.h"

#include <cmath>

#include "levelplay/KX_CountAnimation.h"
#include "levelplay/KX_InterfaceSound.h"
#include "levelplay/KX_TarvossProperties.h"
#include "shell/SoundSetting.h"

using namespace engine;

void KX_ButtonSlideAnimation::describe(Fields& f) {
    f("slideFrom", slideFrom);
    f("actWhenEnabled", actWhenEnabled);
    f("playSound", playSound);
    f("playWhenThisEnds", playWhenThisEnds);
    f("actNow", actNow);
    f("endedAnimation", endedAnimation);
}

void KX_ButtonSlideAnimation::messages(MessageTable<KX_ButtonSlideAnimation>& t) {
    t.on<&KX_ButtonSlideAnimation::Animate>("Animate");
}

void KX_ButtonSlideAnimation::onCreate() {
    getRect = getComponent<RectTransform>();
    // The laid-out place must be read before MoveOut() overwrites it.
    if (RectTransform* rect = getRect.get()) originalPosition = rect->anchoredPosition;
    MoveOut();
}

void KX_ButtonSlideAnimation::onEnable() {
    if (!actWhenEnabled) return;
    MoveOut();
    endedAnimation = false;
    Animate();
}

// Only the axis of the slide is displaced, and to a fixed coordinate rather than by a distance
// from the laid-out place.
void KX_ButtonSlideAnimation::MoveOut() {
    RectTransform* rect = getRect.get();
    if (!rect) return;
    switch (slideFrom) {
        case SlideFrom::Left: rect->anchoredPosition = {-kSideOffset, originalPosition.y}; break;
        case SlideFrom::Right: rect->anchoredPosition = {kSideOffset, originalPosition.y}; break;
        case SlideFrom::Top: rect->anchoredPosition = {originalPosition.x, kVerticalOffset}; break;
        case SlideFrom::Buttom: rect->anchoredPosition = {originalPosition.x, -kVerticalOffset}; break;
    }
}

void KX_ButtonSlideAnimation::Animate() {
    if (SoundSetting::isOn()) {
        const KX_TarvossProperties* kit = KX_TarvossProperties::Instance();
        slidingAudioSource = kit ? KX_InterfaceSound::Shared(kit->labelSlideAudioClip, false, false) : nullptr;
    }
    actNow = true;
}

void KX_ButtonSlideAnimation::onFrame() {
    if (endedAnimation) {
        // A one-time slide switches itself off here; one that acts when enabled stays on, ready
        // for the next enabling to replay it.
        if (!actWhenEnabled) setEnabled(false);
        return;
    }
    if (!actNow) return;
    if (const KX_ButtonSlideAnimation* before = playWhenThisEnds.get(); before && !before->endedAnimation) return;
    RectTransform* rect = getRect.get();
    if (!rect) {
        // Counts as ended even with nothing to move, so elements waiting for this one are not held
        // up.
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
        // The step is capped at what is left: with 30 units left and a step of 40 the element
        // lands on its place instead of overshooting.
        rect->anchoredPosition = left <= step ? originalPosition
                                              : rect->anchoredPosition + (originalPosition - rect->anchoredPosition) * (step / left);
    }
    if (distanceLeft() < kEndTolerance) Arrive();
}

void KX_ButtonSlideAnimation::Arrive() {
    if (AudioSource* sound = slidingAudioSource.get()) sound->stop();
    getRect->anchoredPosition = originalPosition;
    // The row's number counts up before the row counts as ended; the count ends it.
    if (KX_CountAnimation* count = getComponentInChildren<KX_CountAnimation>()) {
        // Until the element counts as ended, onFrame() arrives here again every frame; the check
        // keeps a running count from being started over.
        if (!count->actNow) count->Count();
    } else {
        endedAnimation = true;
    }
}
