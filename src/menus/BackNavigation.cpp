#include "menus/BackNavigation.h"

#include "menus/MenuAds.h"
#include "platform/ads.h"
#include "platform/crash.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "shell/BindingsPage.h"
#include "shell/GameServicesScreen.h"
#include "shell/MenuFocus.h"
#include "shell/SplashScreen.h"

namespace menus {
using namespace engine;

namespace {
bool isActive(const Ref<SceneObject>& o) {
    SceneObject* p = o.get();
    return p && p->activeInHierarchy();
}
void setActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get()) p->setActive(active);
}
}  // namespace

void BackNavigation::describe(Fields& f) {
    f("backsprite", backSprite);
    f("exitsprite", exitSprite);
    chain.describe(f);
    f("Settings_MM", settingsMM);
    f("Credits_MM", creditsMM);
}

void BackNavigation::messages(MessageTable<BackNavigation>& t) {
    t.on<&BackNavigation::onClick>("OnClick");
    t.on<&BackNavigation::yes>("Yes");
    t.on<&BackNavigation::no>("No");
    t.on<&BackNavigation::no1>("No1");
    t.on<&BackNavigation::testCrasher>("testCrasher");
}

// When the scene is made, before any first frame: the menu controller's return to the
// level list (on its first frame) then comes after this and wins.
void BackNavigation::onCreate() { no1(); }

void BackNavigation::showSymbol(const std::shared_ptr<Texture>& sprite) {
    if (Image* image = getComponent<Image>()) {
        if (image->sprite != sprite) image->sprite = sprite;
        if (!image->enabled()) image->setEnabled(true);
    }
}

bool BackNavigation::backPressed() {
    const bool pad = Input::getPadButton(PadButton::B) || Input::getPadButton(PadButton::Back);
    const bool padPress = pad && !padBackHeld_;
    padBackHeld_ = pad;
    return Input::backKeyDown() || padPress;
}

void BackNavigation::onFrame() {
    // Keys wait while the splash is up, the menu behind it not the player's yet, and while a
    // full-screen ad is up, which takes the back key itself.
    // A game-services screen over the menu answers the back key with its own close button.
    // A text field being typed in takes Escape for itself (it stops the typing), and a binding
    // waiting for its new key takes Escape as its cancel.
    const shell::MenuFocus* focus = getComponentInParent<shell::MenuFocus>();
    const bool covered = shell::SplashScreen::isShowing() || AdNetworks::fullScreenAd() != ShownAd::None ||
                         shell::GameServicesScreen::isShowing() || shell::BindingsPage::isCapturing() ||
                         (focus && focus->fieldHasKeys());
    if (backPressed() && !covered) onClick();
    const bool control = Input::getKey(Key::LeftControl) || Input::getKey(Key::RightControl);
    const bool shift = Input::getKey(Key::LeftShift) || Input::getKey(Key::RightShift);
    if (control && shift && Input::getKeyDown(Key::F12) && chain.isActive(PanelChain::Exit) && !covered) testCrasher();
    Image* image = getComponent<Image>();
    if (!image) return;
    if (chain.isActive(PanelChain::Exit)) {
        if (image->enabled()) image->setEnabled(false);
        return;
    }
    if (chain.isActive(PanelChain::Main)) showSymbol(exitSprite);
    else if (chain.isActive(PanelChain::CarSelection) || chain.isActive(PanelChain::Settings) ||
             chain.isActive(PanelChain::Levels) || chain.isActive(PanelChain::LevelsDescription))
        showSymbol(backSprite);
}

void BackNavigation::onClick() {
    if (isActive(settingsMM) || isActive(creditsMM)) {
        chain.setActive(PanelChain::Main, true);
        setActive(settingsMM, false);
        setActive(creditsMM, false);
    } else if (chain.isActive(PanelChain::Exit)) {
        log("ExitPanel 1");
        chain.showOnly(PanelChain::Main);
        log("ExitPanel 2");
        menu_ads::hideBanner();
        menu_ads::hideMediumBanner();
    } else if (chain.isActive(PanelChain::Main)) {
        log("MainMenu 1");
        chain.showOnly(PanelChain::Exit);
        log("MainMenu 2");
        menu_ads::requestMediumBanner();
        menu_ads::requestBanner();
        menu_ads::showSecondaryInterstitial();
    } else if (chain.isActive(PanelChain::CarSelection)) {
        log("CarSelection 1");
        chain.showOnly(PanelChain::Levels);
        log("CarSelection 2");
        menu_ads::showInterstitial();
    } else if (chain.isActive(PanelChain::Settings)) {
        log("Settings 1");
        chain.showOnly(PanelChain::CarSelection);
        log("Settings 2");
        menu_ads::hideBanner();
    } else if (chain.isActive(PanelChain::Levels)) {
        log("Levels 1");
        chain.showOnly(PanelChain::Main);
        log("Levels 2");
        menu_ads::showInterstitial();
    } else if (chain.isActive(PanelChain::LevelsDescription)) {
        log("LevelsDescryption 1");
        chain.showOnly(PanelChain::Levels);
        log("LevelsDescryption 2");
    }
}

void BackNavigation::yes() { Host::quit(); }

void BackNavigation::no() {
    no1();
    menu_ads::hideMediumBanner();
    menu_ads::hideBanner();
}

void BackNavigation::no1() {
    showSymbol(exitSprite);
    chain.showOnly(PanelChain::Main);
    log("No Works");
}

void BackNavigation::testCrasher() {
    if (!CrashReporter::testHooksEnabled()) {
        log("ExitPanels: testCrasher: the crash reporter's test hooks are off, so nothing is reported");
        return;
    }
    CrashReporter::recordTestCrash();
    CrashReporter::recordNonFatal("a test non-fatal error, asked for by the test hook");
}

}  // namespace menus
