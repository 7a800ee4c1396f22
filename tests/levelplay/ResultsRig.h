#pragma once
// Results panels and rows built in code on the level-play fixture: the panel's body with
// the statistic texts, the reason sentence, and rows that slide and count.

#include <string>

#include "levelplay/SlideInAnimation.h"
#include "levelplay/CountUpAnimation.h"
#include "levelplay/ResultTexts.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace levelplay {

inline engine::Text& addText(engine::SceneObject& parent, const std::string& name, const std::string& text = "") {
    engine::SceneObject& o = engine::createObject(name, &parent);
    o.addComponent<engine::RectTransform>();
    auto* t = o.addComponent<engine::Text>();
    t->text = text;
    return *t;
}

/// Gives a panel a hidden body with every statistic text, and the scene its reason sentence.
inline void buildResultTexts(engine::SceneObject& panel, ResultTexts& texts) {
    engine::SceneObject& body = engine::createObject("Content", &panel);
    body.addComponent<engine::RectTransform>();
    texts.content = &body;
    texts.totalScore = &addText(body, "Score");
    texts.subTotalMoney = &addText(body, "SubTotal", "untouched");
    texts.totalMoney = &addText(body, "Reward");
    texts.totalDistance = &addText(body, "Distance");
    texts.totalNearMiss = &addText(body, "NearMiss");
    texts.totalOverspeed = &addText(body, "Overspeed");
    texts.totalOppositeDirection = &addText(body, "Opposite");
    texts.totalDistanceMoney = &addText(body, "DistanceMoney");
    texts.totalNearMissMoney = &addText(body, "NearMissMoney");
    texts.totalOverspeedMoney = &addText(body, "OverspeedMoney");
    texts.totalOppositeDirectionMoney = &addText(body, "OppositeMoney");
    texts.totalBanked = &addText(body, "Banked");
    body.setActive(false);
    addText(panel, "ReasonOfGameOver");
}

/// A row resting at `rest` that comes from `from`, with a counting number when `number` is given.
inline SlideInAnimation& addRow(engine::SceneObject& parent, const std::string& name,
                                       SlideInAnimation::SlideFrom from, engine::Vec2 rest,
                                       const char* number = nullptr) {
    engine::SceneObject& o = engine::createObject(name, &parent);
    o.setActive(false);
    o.addComponent<engine::RectTransform>()->anchoredPosition = rest;
    auto* row = o.addComponent<SlideInAnimation>();
    row->slideFrom = from;
    if (number) addText(o, "Number", number).object().addComponent<CountUpAnimation>();
    o.setActive(true);
    return *row;
}


}  // namespace levelplay
