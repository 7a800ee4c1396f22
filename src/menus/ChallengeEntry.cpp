/*
 * Edits a short line of text frame by frame and turns it into a level start. beginTyping opens the
 * text input and tells the menu focus, onFrame folds typed and pasted characters into code_, and
 * submit puts the result through a row of checks, each of which ends in its own message. A code
 * that passes waits in startLater before its level and seed go to the main menu. typing_ gates
 * onFrame, while starting_ blocks both new typing and a second submit until the wait is over.
 */
#include "menus/ChallengeEntry.h"

#include <cctype>

#include "menus/LevelCatalogue.h"
#include "menus/MainMenu.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/time.h"
#include "shell/ChallengeCode.h"
#include "shell/MenuFocus.h"

namespace menus {
using namespace engine;

namespace {
constexpr double kCaretBlink = 0.5;  // s, real time

// The cast matters: toupper is undefined for the negative values a plain char can hold.
std::string sentence(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}
}  // namespace

void ChallengeEntry::describe(Fields& f) {
    f("field", field);
    f("entry", entry);
    f("placeholder", placeholder);
    f("status", status);
    f("startDelay", startDelay, above(0));
    f("errorColor", errorColor);
    f("goodColor", goodColor);
}

void ChallengeEntry::messages(MessageTable<ChallengeEntry>& t) {
    t.on<&ChallengeEntry::beginTyping>("BeginTyping");
    t.on<&ChallengeEntry::submit>("Submit");
}

void ChallengeEntry::onFirstFrame() {
    show();
    say("", true);
}

// Hiding the field in the middle of typing would otherwise leave the text input running and the
// menu focus in its typing state.
void ChallengeEntry::onDisable() { stopTyping(); }

shell::MenuFocus* ChallengeEntry::menuFocus() const { return getComponentInParent<shell::MenuFocus>(); }

// Only `added` is filtered; `current` is kept as it is, so it should have been through here
// before. "AB" with "c-1 d" added gives "ABC-1D". The length is tested before each character, so a
// paste that is too long is cut off at the limit and not refused.
std::string ChallengeEntry::cleaned(const std::string& current, const std::string& added) {
    std::string out = current;
    for (char c : added) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (out.size() >= kMaxLength) break;
        if (std::isalnum(u) || c == '-') out += static_cast<char>(std::toupper(u));
    }
    return out;
}

void ChallengeEntry::beginTyping() {
    if (typing_ || starting_) return;
    typing_ = true;
    typingSince_ = Time::frameCount();
    TextInput::start();
    if (shell::MenuFocus* focus = menuFocus()) focus->setTyping(true);
    show();
}

// Callers need not know whether typing is on: the early return makes a repeated call harmless.
// typing_ is cleared before show() so that the redraw drops the caret, or brings the placeholder
// back.
void ChallengeEntry::stopTyping() {
    if (!typing_) return;
    typing_ = false;
    TextInput::stop();
    if (shell::MenuFocus* focus = menuFocus()) focus->setTyping(false);
    show();
}

void ChallengeEntry::onFrame() {
    if (!typing_) return;
    // The press that began typing (Return on the focused field) is not the field's yet.
    if (typingSince_ == Time::frameCount()) return;
    // Typed characters come first, then a paste, then Backspace, so a Backspace in the same frame
    // takes off the last character of the combined text.
    std::string text = cleaned(code_, TextInput::typed());
    const bool control = Input::getKey(Key::LeftControl) || Input::getKey(Key::RightControl);
    if (control && Input::getKeyDown(Key::V)) text = cleaned(text, Host::clipboardText());
    if (Input::getKeyDown(Key::Backspace) && !text.empty()) text.pop_back();
    // The status line is cleared only by a real edit, so the reason for a refusal stays readable
    // until the player changes the code.
    if (text != code_) {
        code_ = text;
        say("", true);
    }
    if (Input::getKeyDown(Key::Return)) {
        stopTyping();
        submit();
        return;
    }
    if (Input::getKeyDown(Key::Escape)) {
        stopTyping();
        return;
    }
    // A click anywhere but on the field ends the typing; one on the drive button drives.
    if (Input::getMouseButtonDown(0)) {
        Graphic* hit = Ui::hitTest(Input::mousePosition());
        // The graphic hit may lie inside the button, so the button is looked for among its
        // parents.
        if (!hit || hit->getComponentInParent<Button>() != field.get()) {
            stopTyping();
            return;
        }
    }
    // Redrawn even without an edit, because the caret depends on the time.
    show();
}

void ChallengeEntry::show() {
    Text* label = entry.get();
    if (!label) return;
    std::string text = code_;
    // The caret shows in even half seconds: at 1.2 s, 1.2 / 0.5 is cut to 2 and it shows; at 1.7 s
    // it is 3 and a space takes its place.
    if (typing_ && static_cast<int64_t>(Time::realtimeSinceStartup() / kCaretBlink) % 2 == 0) text += "|";
    else if (typing_) text += " ";
    if (!typing_ && code_.empty()) text = placeholder;
    if (label->text != text) label->text = text;
}

void ChallengeEntry::say(const std::string& text, bool good) {
    if (Text* label = status.get()) {
        label->text = text;
        label->color = good ? goodColor : errorColor;
    }
}

void ChallengeEntry::submit() {
    if (starting_) return;
    stopTyping();
    if (code_.empty()) {
        say("Type or paste a challenge code first: a results panel shows one after every run.", false);
        return;
    }
    std::string error;
    const std::optional<shell::Challenge> challenge = shell::Challenge::fromCode(code_, error);
    if (!challenge) {
        say(sentence(error), false);
        return;
    }
    // An empty answer means that the challenge fits this build.
    if (std::string why = challenge->mismatch(); !why.empty()) {
        say(sentence(why) + ".", false);
        return;
    }
    // Level 1 is open without a key, so the message about winning the level before is not needed
    // for it.
    if (!LevelCatalogue::isUnlocked(challenge->level)) {
        say("Level " + std::to_string(challenge->level) + " is still locked: win level " +
                std::to_string(challenge->level - 1) + " to open it, then drive this challenge.",
            false);
        return;
    }
    // runIsKept is tested before it is called; while nobody has set it, the run counts as not
    // kept.
    const bool ghost = shell::Challenge::runIsKept && shell::Challenge::runIsKept(*challenge);
    say("Level " + std::to_string(challenge->level) + " challenge: " +
            (ghost ? "you race the ghost of its run." : "no replay of its run is on this machine, so no ghost: the same traffic, alone."),
        true);
    logLine("Challenge ", challenge->code(), ": level ", challenge->level, ", seed ", challenge->seed,
            ghost ? ", with the ghost of its run" : ", no ghost (its run is not kept here)");
    // Set before the sequence starts, so a second press during the delay cannot start another one.
    starting_ = true;
    startSequence(startLater(challenge->level, challenge->seed));
}

// Level and seed are taken by value because submit() and its challenge are gone by the time the
// wait ends. starting_ is cleared before the menu is looked up, so the field can be used again
// even when none is found.
Sequence ChallengeEntry::startLater(int level, uint64_t seed) {
    co_await WaitRealSeconds{startDelay};
    starting_ = false;
    if (MainMenu* menu = getComponentInParent<MainMenu>()) menu->startChallenge(level, seed);
    else logLine("ChallengeEntry: no main menu above the field; the challenge cannot start");
}

}  // namespace menus
