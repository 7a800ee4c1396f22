/*
 * Shows the points of a near miss as a "+" popup on the side where it happened. The first frame
 * copies a template text into a fixed set of popups, and each event takes the next one in turn, so
 * nothing is created per popup. The newest stays fully opaque while the shared timer runs; the
 * others fade meanwhile, and it joins them when the timer ends.
 */
#include "levelplay/KX_DynamicScoreDisplayer.h"

#include <algorithm>
#include <string>

#include "levelplay/KX_InterfaceSound.h"
#include "levelplay/KX_PlayerHandler.h"
#include "levelplay/KX_TarvossProperties.h"
#include "shell/SoundSetting.h"

using namespace engine;

// The found object is cached; the scene is searched again only when the cached reference is empty.
KX_DynamicScoreDisplayer* KX_DynamicScoreDisplayer::Instance() {
    if (!_instance.get()) _instance = Ref<KX_DynamicScoreDisplayer>(findObjectOfType<KX_DynamicScoreDisplayer>());
    return _instance.get().get();
}

// Returns false and leaves `offset` untouched for a value outside the enum, in which case no popup
// appears.
bool KX_DynamicScoreDisplayer::OffsetOfSide(Side side, double& offset) {
    switch (side) {
        case Side::Left: offset = -kSideOffset; return true;
        case Side::Right: offset = kSideOffset; return true;
        case Side::Center: offset = 0; return true;
    }
    return false;
}

void KX_DynamicScoreDisplayer::describe(Fields& f) {
    f("scoreText", scoreText);
    f("index", index);
    f("lifeTime", lifeTime);
    f("timer", timer);
    f("defPos", defPos);
}

void KX_DynamicScoreDisplayer::onEnable() {
    nearMissSubscription_ = KX_PlayerHandler::OnNearMiss.subscribe(
        [this](KX_PlayerHandler* player, int score, Side side) { OnNearMiss(player, score, side); });
}

void KX_DynamicScoreDisplayer::onDisable() { KX_PlayerHandler::OnNearMiss.unsubscribe(nearMissSubscription_); }

void KX_DynamicScoreDisplayer::onFirstFrame() {
    for (SceneObject* child : object().children())
        if (Text* t = child->getComponentInChildren<Text>(true)) {
            scoreText = t;
            break;
        }
    Text* templ = scoreText.get();
    if (!templ) {
        log("KX_DynamicScoreDisplayer: no popup text below the displayer; near misses show nothing");
        return;
    }
    // The template itself stays hidden; only its copies are activated, and they start with zero
    // alpha so that nothing shows before the first near miss.
    templ->object().setActive(false);
    for (auto& popup : scoreTexts) {
        SceneObject* copy = instantiate(templ->object(), &object());
        if (!copy) continue;
        copy->setActive(true);
        Text* t = copy->getComponent<Text>();
        if (!t) continue;
        t->color.a = 0;
        popup = t;
    }
    timer = 0;
    // The first popup's position serves as the common origin, to which DisplayScore() adds the
    // side's offset.
    if (Text* first = scoreTexts[0].get())
        if (const RectTransform* rect = first->rectTransform()) defPos = rect->anchoredPosition;
}

void KX_DynamicScoreDisplayer::OnNearMiss(KX_PlayerHandler*, int score, Side side) {
    double offset = 0;
    if (OffsetOfSide(side, offset)) DisplayScore(score, offset);
}

void KX_DynamicScoreDisplayer::DisplayScore(int score, double offset) {
    // Taken in a ring, so when more popups are wanted than exist the oldest is reused, even if it
    // is still fading.
    index = (index + 1) % static_cast<int>(scoreTexts.size());
    if (Text* popup = scoreTexts[static_cast<size_t>(index)].get()) {
        popup->text = "+" + std::to_string(score);
        if (RectTransform* rect = popup->rectTransform()) rect->anchoredPosition = {defPos.x + offset, defPos.y};
    }
    timer = lifeTime;
    if (SoundSetting::isOn()) {
        const KX_TarvossProperties* kit = KX_TarvossProperties::Instance();
        if (kit) nearMissSound = KX_InterfaceSound::Create(object(), kit->nearMissAudioClip, false, true, true);
    }
}

void KX_DynamicScoreDisplayer::onFrame() {
    const double dt = Time::deltaTime();
    timer = std::clamp(timer - dt, 0.0, lifeTime);
    // Capped at 1 so that a long frame cannot push alpha below zero. A share of 0.1 takes alpha
    // from 1 to 0.9, then to 0.81.
    const double fade = std::min(1.0, kFadeRate * dt);
    for (auto& ref : scoreTexts)
        if (Text* popup = ref.get()) popup->color.a = static_cast<float>(popup->color.a * (1.0 - fade));
    // Has to follow the fading loop, which also dims the newest popup.
    if (timer > 0)
        if (Text* newest = scoreTexts[static_cast<size_t>(index)].get()) newest->color.a = 1;
}
