#pragma once
// The level list's challenge field: a player types or pastes (Ctrl+V) a challenge code and
// drives its level and traffic, against the ghost of its run when this machine keeps that
// run's replay. A code that is mistyped, of another build, of a level this build lacks or
// of a level still locked is refused, saying why.
//
// Clicking the field (or pressing it from the keyboard) starts typing: the typed text
// comes through the engine's text input, never as keys, so it is no part of any replay.
// Return drives, Escape or a click elsewhere stops typing, Backspace takes a character off.

#include <cstdint>
#include <string>

#include "platform/engine.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace shell {
class MenuFocus;
}

namespace menus {
class ChallengeEntry : public engine::Component {
public:
    /// The field's button (clicked to type) and the text that shows the code typed so far.
    engine::Ref<engine::Button> field;
    engine::Ref<engine::Text> entry;
    /// What the field says while it is empty and nobody types.
    std::string placeholder = "TYPE OR PASTE A CHALLENGE CODE";
    /// Why a code was refused, or what is about to start.
    engine::Ref<engine::Text> status;
    /// The longest text the field takes.
    static constexpr size_t kMaxLength = 32;
    /// Real seconds the player has to read what starts before the loading begins.
    double startDelay = 1.5;
    engine::Color errorColor{1.0, 0.45, 0.4, 1};
    engine::Color goodColor{0.55, 0.95, 0.6, 1};

    void beginTyping();
    void stopTyping();
    /// Checks the code and, when it can be driven, starts its level after `startDelay`.
    void submit();
    bool isTyping() const { return typing_; }
    const std::string& code() const { return code_; }
    /// The code as the field keeps it: letters, digits and dashes, upper case, at most
    /// kMaxLength characters; anything else (spaces, line breaks of a paste) is dropped.
    static std::string cleaned(const std::string& current, const std::string& added);

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ChallengeEntry>& t);
    void onFirstFrame() override;
    void onDisable() override;
    void onFrame() override;

private:
    void show();
    void say(const std::string& text, bool good);
    engine::Sequence startLater(int level, uint64_t seed);
    shell::MenuFocus* menuFocus() const;

    std::string code_;
    bool typing_ = false;
    bool starting_ = false;
    int64_t typingSince_ = -1;
};

}  // namespace menus
