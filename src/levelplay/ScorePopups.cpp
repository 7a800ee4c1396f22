/*
 * Turns near-miss events into popups on the HUD. While the component is enabled, each event goes
 * through onNearMiss, which looks up the side's offset, to displayScore, which fills the next
 * popup of the ring and restarts the one shared timer. displayScore leaves the alpha alone:
 * onFrame makes the popup visible, so both must agree on lastPopup and timer. The ring is filled
 * in onFirstFrame and stays empty when there is no template.
 */
#include "levelplay/ScorePopups.h"

#include <algorithm>
#include <string>

#include "shell/InterfaceSound.h"
#include "levelplay/PlayerHandler.h"
#include "kit/HighwaySettings.h"
#include "shell/SoundSetting.h"

namespace levelplay {
using namespace engine;

ScorePopups* ScorePopups::instance() {
    if (!instance_.get()) instance_ = Ref<ScorePopups>(findObjectOfType<ScorePopups>());
    return instance_.get().get();
}

bool ScorePopups::offsetOfSide(Side side, double& offset) {
    switch (side) {
        case Side::Left: offset = -kSideOffset; return true;
        case Side::Right: offset = kSideOffset; return true;
        case Side::Center: offset = 0; return true;
    }
    // Reached only by a value outside the enum; offset is then left as it was.
    return false;
}

void ScorePopups::describe(Fields& f) {
    f("scoreText", scoreText);
    f("index", lastPopup);
    f("lifeTime", lifeTime);
    f("timer", timer);
    f("defPos", restingPosition);
}

void ScorePopups::onEnable() {
    nearMissSubscription_ = PlayerHandler::nearMiss.subscribe(
        [this](PlayerHandler* player, int score, Side side) { onNearMiss(player, score, side); });
}

void ScorePopups::onDisable() { PlayerHandler::nearMiss.unsubscribe(nearMissSubscription_); }

void ScorePopups::onFirstFrame() {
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
    templ->object().setActive(false);
    for (auto& popup : scoreTexts) {
        SceneObject* copy = instantiate(templ->object(), &object());
        if (!copy) continue;
        copy->setActive(true);
        Text* t = copy->getComponent<Text>();
        if (!t) continue;
        // The copies stay active all the time, so alpha alone hides them until they are used.
        t->color.a = 0;
        popup = t;
    }
    timer = 0;
    if (Text* first = scoreTexts[0].get())
        if (const RectTransform* rect = first->rectTransform()) restingPosition = rect->anchoredPosition;
}

void ScorePopups::onNearMiss(PlayerHandler*, int score, Side side) {
    double offset = 0;
    if (offsetOfSide(side, offset)) displayScore(score, offset);
}

void ScorePopups::displayScore(int score, double offset) {
    // Steps before use: from 0 the first reward takes popup 1, and after popup 9 comes 0.
    lastPopup = (lastPopup + 1) % static_cast<int>(scoreTexts.size());
    if (Text* popup = scoreTexts[static_cast<size_t>(lastPopup)].get()) {
        popup->text = "+" + std::to_string(score);
        // Set from the resting position, not the current one, so offsets don't add up when a popup
        // is reused.
        if (RectTransform* rect = popup->rectTransform()) rect->anchoredPosition = {restingPosition.x + offset, restingPosition.y};
    }
    timer = lifeTime;
    if (shell::SoundSetting::isOn()) {
        const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
        if (kit) nearMissSound = shell::InterfaceSound::create(object(), kit->nearMissAudioClip, false, true, true);
    }
}

void ScorePopups::onFrame() {
    const double dt = Time::deltaTime();
    timer = std::clamp(timer - dt, 0.0, lifeTime);
    // At dt 0.02 s a popup loses 0.2 of its alpha per frame: 1, 0.8, 0.64. The cap keeps a frame
    // longer than 0.1 s from turning alpha negative.
    const double fade = std::min(1.0, kFadeRate * dt);
    for (auto& ref : scoreTexts)
        if (Text* popup = ref.get()) popup->color.a = static_cast<float>(popup->color.a * (1.0 - fade));
    // Must follow the fade, which has just dimmed the newest popup too.
    if (timer > 0)
        if (Text* newest = scoreTexts[static_cast<size_t>(lastPopup)].get()) newest->color.a = 1;
}

}  // namespace levelplay
