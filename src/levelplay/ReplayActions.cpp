#include "levelplay/ReplayActions.h"

namespace levelplay {
using namespace engine;

void ReplayActions::describe(Fields& f) {
    f("saveLabel", saveLabel);
    f("saveButton", saveButton);
    f("watchButton", watchButton);
    f("challengeLabel", challengeLabel);
}

void ReplayActions::messages(MessageTable<ReplayActions>& t) {
    t.on<&ReplayActions::saveReplay>("SaveReplay");
    t.on<&ReplayActions::watchReplay>("WatchReplay");
}

void ReplayActions::onEnable() {
    const bool save = saveRequested.subscriberCount() > 0, watch = watchRequested.subscriberCount() > 0;
    if (SceneObject* b = saveButton.get()) b->setActive(save);
    if (SceneObject* b = watchButton.get()) b->setActive(watch);
    const std::string code = challengeCode.get();
    if (Text* label = challengeLabel.get()) {
        label->text = "CHALLENGE " + code;
        label->object().setActive(!code.empty());
    }
    if (!save && !watch && code.empty()) object().setActive(false);
}

void ReplayActions::saveReplay() { saveRequested(); }

void ReplayActions::watchReplay() { watchRequested(); }

void ReplayActions::saved() {
    if (Text* label = saveLabel.get()) label->text = "REPLAY SAVED";
}

}  // namespace levelplay
