/*
 * Turns button messages into page switches and volume steps. Both pages go through showPage, which
 * hides one as it shows the other. The volume is read from and written to DesktopSettings, so the
 * panel keeps no copy of it.
 */
#include "shell/SettingsPanel.h"

#include <string>

#include "shell/DesktopSettings.h"

namespace shell {
using namespace engine;

void SettingsPanel::describe(Fields& f) {
    f("generalPage", generalPage);
    f("bindingsPage", bindingsPage);
    f("effectsRow", effectsRow);
    f("showPictureEffects", showPictureEffects);
    f("volumeLabel", volumeLabel);
    f("volumeStep", volumeStep, above(0));
    f("onClose", onClose);
}

void SettingsPanel::messages(MessageTable<SettingsPanel>& t) {
    t.on<&SettingsPanel::close>("Close");
    t.on<&SettingsPanel::openBindings>("OpenBindings");
    t.on<&SettingsPanel::closeBindings>("CloseBindings");
    t.on<&SettingsPanel::volumeDown>("VolumeDown");
    t.on<&SettingsPanel::volumeUp>("VolumeUp");
}

void SettingsPanel::onEnable() {
    // Every opening starts on the first page.
    showPage(false);
    if (SceneObject* row = effectsRow.get()) row->setActive(showPictureEffects);
}

// Polling also picks up a volume changed elsewhere; the text is assigned only when it differs.
void SettingsPanel::onFrame() {
    if (Text* label = volumeLabel.get()) {
        const std::string text = std::to_string(DesktopSettings::masterVolumePercent()) + "%";
        if (label->text != text) label->text = text;
    }
}

void SettingsPanel::showPage(bool bindings) {
    if (SceneObject* page = generalPage.get()) page->setActive(!bindings);
    if (SceneObject* page = bindingsPage.get()) page->setActive(bindings);
}

// The page is reset before onClose runs, so its handlers already find the general page showing.
void SettingsPanel::close() {
    showPage(false);
    onClose.invoke();
}

void SettingsPanel::openBindings() { showPage(true); }
void SettingsPanel::closeBindings() { showPage(false); }

// At 50 with the default step of 10 this asks for 40; onFrame then updates the label.
void SettingsPanel::volumeDown() {
    DesktopSettings::setMasterVolumePercent(DesktopSettings::masterVolumePercent() - volumeStep);
}
void SettingsPanel::volumeUp() {
    DesktopSettings::setMasterVolumePercent(DesktopSettings::masterVolumePercent() + volumeStep);
}

}  // namespace shell
