/*
 * Maps each action to its keys and pad buttons: a built-in table of defaults, overridden by lists
 * of names kept in Prefs. The first query for an action parses its stored text and caches the
 * list, and later queries reuse it. Setting a binding writes the text and drops the cached list,
 * so the next query reads back what was saved. If Prefs changes by another route, forgetReads has
 * to be called before the new text is seen.
 */
#include "kit/ControlBindings.h"

#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/event.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace kit {
using engine::Key;
using engine::PadButton;

namespace {

struct Defaults {
    const char* name;
    std::vector<Key> keys;
    std::vector<PadButton> pads;
};

// The keys the on-screen controls and panels answered before bindings could be changed.
const std::array<Defaults, static_cast<size_t>(ControlAction::Count)>& defaults() {
    // Rows are found by enum value, so they must stand in the order of ControlAction. A row left
    // out would still compile, as an empty one with a null name. The names are also part of the
    // Prefs keys: renaming one cuts players off from the binding stored under the old name.
    static const std::array<Defaults, static_cast<size_t>(ControlAction::Count)> table{{
        {"Gas", {Key::W, Key::UpArrow}, {PadButton::A}},
        {"Brake", {Key::S, Key::DownArrow}, {PadButton::B}},
        {"SteerLeft", {Key::A, Key::LeftArrow}, {PadButton::DPadLeft}},
        {"SteerRight", {Key::D, Key::RightArrow}, {PadButton::DPadRight}},
        {"Handbrake", {Key::Space}, {}},
        {"Nitro", {Key::F}, {PadButton::X, PadButton::RightShoulder}},
        {"Horn", {Key::K}, {PadButton::Y}},
        {"Confirm", {Key::Return, Key::Space}, {PadButton::A}},
        {"Back", {Key::Escape}, {PadButton::B, PadButton::Back}},
        {"Pause", {Key::Escape, Key::P}, {PadButton::Start}},
        {"Restart", {Key::R}, {PadButton::Y}},
        {"MenuUp", {Key::UpArrow}, {PadButton::DPadUp}},
        {"MenuDown", {Key::DownArrow}, {PadButton::DPadDown}},
        {"MenuLeft", {Key::LeftArrow}, {PadButton::DPadLeft}},
        {"MenuRight", {Key::RightArrow}, {PadButton::DPadRight}},
    }};
    return table;
}

// at() throws for ControlAction::Count, so a result of fromName has to be checked for Count before
// it is passed on.
const Defaults& entry(ControlAction action) { return defaults().at(static_cast<size_t>(action)); }

std::string keyName(ControlAction action) { return "KeyBinding_" + std::string(entry(action).name); }
std::string padName(ControlAction action) { return "PadBinding_" + std::string(entry(action).name); }

/// The value of a name in EnumNames<E>::names, if it is one.
template <class E>
std::optional<E> parseName(const std::string& word) {
    // The position in names is taken as the enum value, so both must keep the same order.
    const auto& names = engine::EnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (word == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

/// The stored list under `key`, or `fallback` when nothing is stored or the text is faulty.
template <class E>
std::vector<E> stored(const std::string& key, const std::vector<E>& fallback) {
    // A missing key means the defaults, while a stored empty text means that the action has no
    // keys; the two must stay apart.
    if (!engine::Prefs::hasKey(key)) return fallback;
    // The key exists here, so getting the marker back means that the value is not text. An empty
    // default would look like a binding cleared on purpose.
    const std::string text = engine::Prefs::getString(key, "\x01");
    std::vector<E> out;
    std::istringstream words(text);
    std::string word;
    bool faulty = text == "\x01";
    // One unknown word rejects the whole list: "W UpArrow" gives two keys, but "W Foo" gives the
    // defaults, not W alone.
    while (!faulty && words >> word) {
        std::optional<E> value = parseName<E>(word);
        if (value && *value != E::Count) out.push_back(*value);
        else faulty = true;
    }
    if (faulty) {
        // Once per key and run: the lookup runs every frame.
        static std::set<std::string> reported;
        if (reported.insert(key).second)
            engine::logLine("Saved game: \"", key, "\" holds \"", text == "\x01" ? "a value that is not text" : text,
                            "\", not a list of names; the defaults are used");
        return fallback;
    }
    return out;
}

// Writes the form that stored() reads, names separated by single spaces; an empty list becomes an
// empty text.
template <class E>
std::string joined(const std::vector<E>& values) {
    std::string out;
    for (E v : values) {
        if (!out.empty()) out += ' ';
        out += engine::EnumNames<E>::names[static_cast<size_t>(v)];
    }
    return out;
}

}  // namespace

namespace {
// Read from the saved game on first use and kept until a binding changes: the driving
// controls ask every frame.
struct Cached {
    // An empty optional means not read yet; an optional holding an empty list means read, with
    // nothing bound.
    std::optional<std::vector<Key>> keys;
    std::optional<std::vector<PadButton>> pads;
};
engine::ClassField<std::array<Cached, static_cast<size_t>(ControlAction::Count)>> cache{};
Cached& cached(ControlAction action) { return cache.get().at(static_cast<size_t>(action)); }
}  // namespace

std::string_view ControlBindings::name(ControlAction action) { return entry(action).name; }

ControlAction ControlBindings::fromName(std::string_view name) {
    for (size_t i = 0; i < defaults().size(); ++i)
        if (name == defaults()[i].name) return static_cast<ControlAction>(i);
    return ControlAction::Count;
}

std::vector<Key> ControlBindings::defaultKeys(ControlAction action) { return entry(action).keys; }
std::vector<PadButton> ControlBindings::defaultPadButtons(ControlAction action) { return entry(action).pads; }

// The reference points into the cache: setKeys, resetAll and forgetReads end its life, so fetch it
// again after any of them.
const std::vector<Key>& ControlBindings::keys(ControlAction action) {
    Cached& c = cached(action);
    if (!c.keys) c.keys = stored(keyName(action), entry(action).keys);
    return *c.keys;
}

const std::vector<PadButton>& ControlBindings::padButtons(ControlAction action) {
    Cached& c = cached(action);
    if (!c.pads) c.pads = stored(padName(action), entry(action).pads);
    return *c.pads;
}

void ControlBindings::setKeys(ControlAction action, const std::vector<Key>& keys) {
    engine::Prefs::setString(keyName(action), joined(keys));
    // Dropped only after the text is built, because `keys` may be the very list that keys()
    // returned from this cache.
    cached(action).keys.reset();
}

void ControlBindings::setPadButtons(ControlAction action, const std::vector<PadButton>& buttons) {
    engine::Prefs::setString(padName(action), joined(buttons));
    cached(action).pads.reset();
}

void ControlBindings::forgetReads() { cache.get() = {}; }

// Stores the defaults as text instead of deleting the entries, so a later change to the table does
// not reach a saved game that was reset.
void ControlBindings::resetAll() {
    for (size_t i = 0; i < defaults().size(); ++i) {
        const auto action = static_cast<ControlAction>(i);
        setKeys(action, entry(action).keys);
        setPadButtons(action, entry(action).pads);
    }
}

bool ControlBindings::held(ControlAction action) {
    Cached& c = cached(action);
    // The returned lists are ignored: the calls fill the same cache entry that `c` refers to,
    // which the loops below dereference.
    if (!c.keys) keys(action);
    if (!c.pads) padButtons(action);
    for (Key k : *c.keys)
        if (engine::Input::getKey(k)) return true;
    for (PadButton b : *c.pads)
        if (engine::Input::getPadButton(b)) return true;
    return false;
}

}  // namespace kit
