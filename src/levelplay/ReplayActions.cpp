/*
 * Links the results panel's replay and challenge buttons to whoever subscribed to the class-wide
 * events. Enabling decides what is visible, a press raises an event or shares the code, and the
 * subscriber reports back through saved().
 */
#include "levelplay/ReplayActions.h"

#include "platform/host.h"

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
    t.on<&ReplayActions::copyChallenge>("CopyChallenge");
}

void ReplayActions::onEnable() {
    // Subscribers are counted only here, so one that arrives later stays without its button until
    // the next enable.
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

void ReplayActions::copyChallenge() {
    const std::string code = challengeCode.get();
    // An empty code or a refused share leaves the label unchanged.
    if (code.empty() || !Host::shareText("Highway challenge", code)) return;
    if (Text* label = challengeLabel.get()) label->text = "CODE COPIED";
    // Ends the earlier notice's wait: after presses at 0 s and 2 s, the first would otherwise
    // restore the code at 2.5 s.
    stopAllSequences();
    startSequence(showCodeLater());
}

Sequence ReplayActions::showCodeLater() {
    co_await WaitRealSeconds{kNoticeSeconds};
    if (Text* label = challengeLabel.get()) label->text = "CHALLENGE " + challengeCode.get();
}

}  // namespace levelplay
