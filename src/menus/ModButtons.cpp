/*
 * Runs the shop's buttons: each frame a button works out whether its item belongs to the car on
 * show and updates its tag, and a click buys or applies the item. Ownership of paints and wheel
 * sets is a stored key that starts with the car's prefix, so it is separate for each car, while
 * upgrades are read from the car's ModApplier. Changes to the car go through the scene's
 * ModHandler. Paint and wheel purchases are paid in ModHandler::buyProperty, upgrades in
 * ModificationUpgrade::click itself.
 */
#include "menus/ModButtons.h"

#include <string>

#include "kit/WheelCatalogue.h"
#include "menus/ModHandler.h"
#include "platform/prefs.h"
#include "shell/ModApplier.h"

namespace menus {
using namespace engine;

namespace {
// An empty result means no car is on show. The ownedKey methods pass it on as an empty key, and
// the callers then do nothing, so no key without a car is ever written.
std::string carPrefix() {
    const shell::ModApplier* car = ModHandler::carOnShow();
    return car ? car->prefix() : std::string();
}

ModHandler* handler() { return findObjectOfType<ModHandler>(); }
}  // namespace

// ---- Price tag ----------------------------------------------------------------------------

void PriceTag::find(SceneObject& button) {
    if (!priceLabel) priceLabel = button.getComponentInChildren<Text>(true);
    if (!priceImage)
        if (Text* label = priceLabel.get()) priceImage = label->getComponentInParent<Image>(true);
}

void PriceTag::show(bool owned, int price, const char* done) {
    if (Image* image = priceImage.get())
        if (image->enabled() == owned) image->setEnabled(!owned);
    if (Text* label = priceLabel.get()) {
        const std::string text = owned ? std::string(done) : std::to_string(price);
        if (label->text != text) label->text = text;
    }
}

// ---- Paint --------------------------------------------------------------------------------

Color ModificationColor::paint(PickedColor c) {
    switch (c) {
        case PickedColor::Orange: return {1, 0.5f, 0, 1.5f};  // red plus half of green, alpha summed too
        case PickedColor::Red: return {1, 0, 0, 1};
        case PickedColor::Green: return {0, 1, 0, 1};
        case PickedColor::Blue: return {0, 0, 1, 1};
        case PickedColor::Yellow: return {1, 0.9215686f, 0.0156863f, 1};
        case PickedColor::Black: return {0, 0, 0, 1};
        case PickedColor::White: return {1, 1, 1, 1};
        case PickedColor::Cyan: return {0, 1, 1, 1};
        case PickedColor::Magenta: return {1, 0, 1, 1};
        case PickedColor::Pink: return {1, 0, 0.5f, 1};
    }
    // Reached only by a value outside the enumeration, since each named colour returns above.
    return Color::white();
}

std::string ModificationColor::ownedKey() const {
    const std::string prefix = carPrefix();
    if (prefix.empty()) return {};
    // The colour's name becomes part of the stored key, for example the prefix followed by
    // "OwnedColorRed". Changing the names, or their order against the enumeration, would detach
    // paints already bought from their buttons.
    return prefix + "OwnedColor" + EnumNames<PickedColor>::names[static_cast<size_t>(pickedColor)];
}

void ModificationColor::describe(Fields& f) {
    f("_pickedColor", pickedColor);
    f("colorPrice", colorPrice);
    f("unlocked", unlocked);
    f("priceLabel", tag.priceLabel);
    f("priceImage", tag.priceImage);
}

void ModificationColor::messages(MessageTable<ModificationColor>& t) { t.on<&ModificationColor::click>("OnClick"); }

void ModificationColor::onCreate() { tag.find(object()); }

void ModificationColor::onFrame() {
    const std::string key = ownedKey();
    if (key.empty()) return;
    // A free paint is recorded as owned without a click, so that click finds the key and fits the
    // paint.
    if (colorPrice <= 0 && !unlocked) {
        Prefs::setInt(key, 1);
        unlocked = true;
    }
    // Read again each frame because the key changes with the car on show. The key's presence is
    // what counts, not its value, so storing 0 would not take the paint away.
    unlocked = Prefs::hasKey(key);
    tag.show(unlocked, colorPrice, "UNLOCKED");
}

void ModificationColor::click() {
    const std::string key = ownedKey();
    if (key.empty()) return;
    if (Prefs::hasKey(key)) {
        if (ModHandler* shop = handler()) shop->changeChassisColor(paint(pickedColor));
    } else if (Prefs::getInt("Currency") >= colorPrice) {
        ModHandler::buyProperty(colorPrice, key);
    }
}

// ---- Wheel set ----------------------------------------------------------------------------

int ModificationWheel::wheelPrice() const {
    const kit::WheelCatalogue* catalogue = kit::WheelCatalogue::instance();
    const kit::WheelCatalogue::Wheel* entry = catalogue ? catalogue->at(wheelIndex) : nullptr;
    return entry ? entry->price : 0;
}

std::string ModificationWheel::ownedKey() const {
    const std::string prefix = carPrefix();
    return prefix.empty() ? std::string() : prefix + "OwnedWheel" + std::to_string(wheelIndex);
}

void ModificationWheel::describe(Fields& f) {
    f("wheelIndex", wheelIndex);
    f("unlocked", unlocked);
    f("priceLabel", tag.priceLabel);
    f("priceImage", tag.priceImage);
}

void ModificationWheel::messages(MessageTable<ModificationWheel>& t) { t.on<&ModificationWheel::click>("OnClick"); }

void ModificationWheel::onCreate() {
    tag.find(object());
    const kit::WheelCatalogue* catalogue = kit::WheelCatalogue::instance();
    const kit::WheelCatalogue::Wheel* entry = catalogue ? catalogue->at(wheelIndex) : nullptr;
    if (!entry) logLine("KX_ModificationWheel: ", object().name(), " offers wheel set ", wheelIndex, ", which the wheel catalogue does not have");
    // Held apart from unlocked, which onFrame overwrites each frame. Sets the catalogue gives away
    // stay available for each car without a stored key.
    catalogueUnlocked_ = entry && entry->unlocked;
    unlocked = catalogueUnlocked_;
}

void ModificationWheel::onFrame() {
    const std::string key = ownedKey();
    if (key.empty()) return;
    const int price = wheelPrice();
    if (price <= 0 && !unlocked) {
        Prefs::setInt(key, 1);
        unlocked = true;
    }
    // Either source will do: a purchase for this car, or the catalogue's own flag as it was when
    // the button was made.
    unlocked = Prefs::hasKey(key) || catalogueUnlocked_;
    tag.show(unlocked, price, "UNLOCKED");
}

void ModificationWheel::click() {
    const std::string key = ownedKey();
    if (key.empty()) return;
    // Must use the same test as onFrame, or a set shown as "UNLOCKED" could be charged for when
    // clicked.
    if (Prefs::hasKey(key) || catalogueUnlocked_) {
        if (ModHandler* shop = handler()) shop->changeWheels(wheelIndex);
    } else if (Prefs::getInt("Currency") >= wheelPrice()) {
        ModHandler::buyProperty(wheelPrice(), key);
    }
}

// ---- Upgrade ------------------------------------------------------------------------------

void ModificationUpgrade::describe(Fields& f) {
    f("upgradeClass", upgradeClass);
    f("applier", applier);
    f("upgradePrice", upgradePrice);
    f("fullyUpgraded", fullyUpgraded);
    f("priceLabel", tag.priceLabel);
    f("priceImage", tag.priceImage);
}

void ModificationUpgrade::messages(MessageTable<ModificationUpgrade>& t) { t.on<&ModificationUpgrade::click>("OnClick"); }

void ModificationUpgrade::onCreate() { tag.find(object()); }

void ModificationUpgrade::onEnable() { applier = ModHandler::carOnShow(); }

// The first three classes have levels and are complete at kMaxLevel; the other three are bought
// once, so their purchase flag decides. Without a car the answer is false and the tag shows the
// price.
bool ModificationUpgrade::isFullyUpgraded() const {
    const shell::ModApplier* a = applier.get();
    if (!a) return false;
    switch (upgradeClass) {
        case UpgradeClass::Speed: return a->speedLevel() >= shell::ModApplier::kMaxLevel;
        case UpgradeClass::Handling: return a->handlingLevel() >= shell::ModApplier::kMaxLevel;
        case UpgradeClass::Brake: return a->brakeLevel() >= shell::ModApplier::kMaxLevel;
        case UpgradeClass::Siren: return a->isSirenPurchased;
        case UpgradeClass::NOS: return a->isNOSPurchased;
        case UpgradeClass::Turbo: return a->isTurboPurchased;
    }
    return false;
}

void ModificationUpgrade::onFrame() {
    // The car on show changes while the page is open (browsing the garage).
    applier = ModHandler::carOnShow();
    fullyUpgraded = isFullyUpgraded();
    tag.show(fullyUpgraded, upgradePrice, "UPGRADED");
}

void ModificationUpgrade::click() {
    ModHandler* shop = handler();
    // The car is fetched anew, so the click is judged by the car on show now and not by the one
    // seen in the last frame.
    applier = ModHandler::carOnShow();
    if (!shop || !applier) return;
    fullyUpgraded = isFullyUpgraded();
    if (fullyUpgraded) {
        // The siren stays useful after purchase: upgradeSiren toggles it, here at no charge. The
        // speed, handling and brake classes have nothing more to do once full.
        if (upgradeClass == UpgradeClass::Siren) shop->upgradeSiren();
        if (upgradeClass == UpgradeClass::NOS) shop->upgradeNOS();
        if (upgradeClass == UpgradeClass::Turbo) shop->upgradeTurbo();
        return;
    }
    // The completed case has returned above, so no money is taken for a level that ModHandler
    // would refuse to raise.
    const int money = Prefs::getInt("Currency");
    if (money < upgradePrice) return;
    switch (upgradeClass) {
        case UpgradeClass::Speed: shop->upgradeSpeed(); break;
        case UpgradeClass::Handling: shop->upgradeHandling(); break;
        case UpgradeClass::Brake: shop->upgradeBrake(); break;
        case UpgradeClass::Siren: shop->upgradeSiren(); break;
        case UpgradeClass::NOS: shop->upgradeNOS(); break;
        case UpgradeClass::Turbo: shop->upgradeTurbo(); break;
    }
    // The upgrade methods do not touch the money, so the price is taken here: 500 with a price of
    // 300 leaves 200.
    Prefs::setInt("Currency", money - upgradePrice);
}

}  // namespace menus
