#include "levelplay/ScorePopups.h"

#include <algorithm>
#include <string>

#include "shell/InterfaceSound.h"
#include "levelplay/PlayerHandler.h"
#include "kit/HighwaySettings.h"
#include "shell/SoundSetting.h"

namespace levelplay {
using namespace engine;

ScorePopups* ScorePopups::Instance() {
    if (!_instance.get()) _instance = Ref<ScorePopups>(findObjectOfType<ScorePopups>());
    return _instance.get().get();
}

bool ScorePopups::OffsetOfSide(Side side, double& offset) {
    switch (side) {
        case Side::Left: offset = -kSideOffset; return true;
        case Side::Right: offset = kSideOffset; return true;
        case Side::Center: offset = 0; return true;
    }
    return false;
}

void ScorePopups::describe(Fields& f) {
    f("scoreText", scoreText);
    f("index", index);
    f("lifeTime", lifeTime);
    f("timer", timer);
    f("defPos", defPos);
}

void ScorePopups::onEnable() {
    nearMissSubscription_ = PlayerHandler::OnNearMiss.subscribe(
        [this](PlayerHandler* player, int score, Side side) { OnNearMiss(player, score, side); });
}

void ScorePopups::onDisable() { PlayerHandler::OnNearMiss.unsubscribe(nearMissSubscription_); }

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
        t->color.a = 0;
        popup = t;
    }
    timer = 0;
    if (Text* first = scoreTexts[0].get())
        if (const RectTransform* rect = first->rectTransform()) defPos = rect->anchoredPosition;
}

void ScorePopups::OnNearMiss(PlayerHandler*, int score, Side side) {
    double offset = 0;
    if (OffsetOfSide(side, offset)) DisplayScore(score, offset);
}

void ScorePopups::DisplayScore(int score, double offset) {
    index = (index + 1) % static_cast<int>(scoreTexts.size());
    if (Text* popup = scoreTexts[static_cast<size_t>(index)].get()) {
        popup->text = "+" + std::to_string(score);
        if (RectTransform* rect = popup->rectTransform()) rect->anchoredPosition = {defPos.x + offset, defPos.y};
    }
    timer = lifeTime;
    if (shell::SoundSetting::isOn()) {
        const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
        if (kit) nearMissSound = shell::InterfaceSound::Create(object(), kit->nearMissAudioClip, false, true, true);
    }
}

void ScorePopups::onFrame() {
    const double dt = Time::deltaTime();
    timer = std::clamp(timer - dt, 0.0, lifeTime);
    const double fade = std::min(1.0, kFadeRate * dt);
    for (auto& ref : scoreTexts)
        if (Text* popup = ref.get()) popup->color.a = static_cast<float>(popup->color.a * (1.0 - fade));
    if (timer > 0)
        if (Text* newest = scoreTexts[static_cast<size_t>(index)].get()) newest->color.a = 1;
}

}  // namespace levelplay
