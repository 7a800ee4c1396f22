#pragma once
// The results panels' "save replay" and "watch replay" buttons. The run's replay is kept
// above level play (by the level run), which listens for these requests; a button nobody
// answers hides, so a panel never offers what cannot be done. Beside them stands the run's
// challenge code, which the player copies by pressing it (a short notice says it went to
// the clipboard).

#include "platform/engine.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace levelplay {

class ReplayActions : public engine::Component {
public:
    /// Raised by the buttons; the level run keeps the replay and answers.
    static inline engine::Event<> saveRequested;
    static inline engine::Event<> watchRequested;

    /// The save button's label, which says when the replay was saved.
    engine::Ref<engine::Text> saveLabel;
    /// The run's challenge code (level, seed, build), for the player to pass on; set by the
    /// level run, shown on `challengeLabel` (hidden while there is none).
    static inline engine::ClassField<std::string> challengeCode{""};
    engine::Ref<engine::Text> challengeLabel;
    /// The two buttons, each hidden while nobody answers it.
    engine::Ref<engine::SceneObject> saveButton;
    engine::Ref<engine::SceneObject> watchButton;

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ReplayActions>& t);
    void onEnable() override;

    void saveReplay();
    void watchReplay();
    /// Tells the player the replay was kept (the save button's label says so).
    void saved();
    /// Hands the challenge code to the host's share call (the clipboard on a desktop); the
    /// label reads "CODE COPIED" for kNoticeSeconds of real time, then the code again.
    void copyChallenge();

    static constexpr double kNoticeSeconds = 2.5;

private:
    engine::Sequence showCodeLater();
};

}  // namespace levelplay
