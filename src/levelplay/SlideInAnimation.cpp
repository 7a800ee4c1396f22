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
    t.on<&SlideInAnimation::Animate>("Animate");
}

void SlideInAnimation::onCreate() {
    getRect = getComponent<RectTransform>();
    if (RectTransform* rect = getRect.get()) originalPosition = rect->anchoredPosition;
    MoveOut();
}

void SlideInAnimation::onEnable() {
    if (!actWhenEnabled) return;
    MoveOut();
    endedAnimation = false;
    Animate();
}

void SlideInAnimation::MoveOut() {
    RectTransform* rect = getRect.get();
    if (!rect) return;
    switch (slideFrom) {
        case SlideFrom::Left: rect->anchoredPosition = {-kSideOffset, originalPosition.y}; break;
        case SlideFrom::Right: rect->anchoredPosition = {kSideOffset, originalPosition.y}; break;
        case SlideFrom::Top: rect->anchoredPosition = {originalPosition.x, kVerticalOffset}; break;
        case SlideFrom::Buttom: rect->anchoredPosition = {originalPosition.x, -kVerticalOffset}; break;
    }
}

void SlideInAnimation::Animate() {
    if (shell::SoundSetting::isOn()) {
        const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
        slidingAudioSource = kit ? shell::InterfaceSound::Shared(kit->labelSlideAudioClip, false, false) : nullptr;
    }
    actNow = true;
}

void SlideInAnimation::onFrame() {
    if (endedAnimation) {
        if (!actWhenEnabled) setEnabled(false);
        return;
    }
    if (!actNow) return;
    if (const SlideInAnimation* before = playWhenThisEnds.get(); before && !before->endedAnimation) return;
    RectTransform* rect = getRect.get();
    if (!rect) {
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
        rect->anchoredPosition = left <= step ? originalPosition
                                              : rect->anchoredPosition + (originalPosition - rect->anchoredPosition) * (step / left);
    }
    if (distanceLeft() < kEndTolerance) Arrive();
}

void SlideInAnimation::Arrive() {
    if (AudioSource* sound = slidingAudioSource.get()) sound->stop();
    getRect->anchoredPosition = originalPosition;
    // The row's number counts up before the row counts as ended; the count ends it.
    if (CountUpAnimation* count = getComponentInChildren<CountUpAnimation>()) {
        if (!count->actNow) count->Count();
    } else {
        endedAnimation = true;
    }
}

}  // namespace levelplay
