#pragma once
// The main menu's older panels, from before the panel chain: the two options pages, car
// selection, modifications, scene selection and credits. One of them is up at a time; a
// panel's own button closes it again.

#include <array>
#include <string_view>

#include "platform/engine.h"

namespace menus {
struct OlderPanelSet {
    enum Panel { Options, OptionsPP, CarSelection, ModsSelection, SceneSelection, Credits, Count };

    std::array<engine::Ref<engine::SceneObject>, Count> panels;

    /// Adds the six fields under their scene names ("optionsMenu", "optionsMenu_PP", ...).
    void describe(engine::Fields& f);

    engine::SceneObject* get(Panel p) const { return panels[p].get(); }
    /// The set's panel whose object is named `name`; Count when none is.
    Panel named(std::string_view name) const;
    /// A panel that is up goes and nothing else changes; otherwise the others go and it
    /// comes up. Opening the modifications logs "AA".
    void enable(Panel p);
    /// Hides the other five and shows `on`.
    void showOnly(Panel on);
    /// On the options page used with image effects: its child 2 up, its child 3 down.
    void impCall();
};

}  // namespace menus
