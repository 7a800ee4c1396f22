#pragma once
// The shop's buttons: a paint colour, a wheel set from the wheel catalogue, an upgrade.
// Each shows its price on a tag until the thing is the car's ("UNLOCKED", "UPGRADED"); a
// click buys it when the money is there, and a paint or wheel set already owned is fitted.

#include <array>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class ModApplier;
}

namespace menus {
class ModHandler;

/// The price label and the tag image behind it, shared by the three kinds of button.
struct PriceTag {
    engine::Ref<engine::Text> priceLabel;
    engine::Ref<engine::Image> priceImage;
    /// The first label among `button`'s children and its nearest image above it.
    void find(engine::SceneObject& button);
    /// Shows the tag with `price`, or hides it and shows `done`.
    void show(bool owned, int price, const char* done);
};

class ModificationColor : public engine::Component {
public:
    enum class PickedColor { Orange, Red, Green, Blue, Yellow, Black, White, Cyan, Magenta, Pink };
    PickedColor pickedColor = PickedColor::Orange;
    int colorPrice = 0;
    bool unlocked = false;
    PriceTag tag;

    /// The paint of each colour.
    static engine::Color paint(PickedColor c);
    /// "<car on show>OwnedColor<colour name>", empty when no car is on show.
    std::string ownedKey() const;

    void click();
    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ModificationColor>& t);
    void onCreate() override;
    void onFrame() override;
};

class ModificationWheel : public engine::Component {
public:
    int wheelIndex = 0;
    bool unlocked = false;
    PriceTag tag;

    /// The catalogue entry's price; 0 when the catalogue has no such entry.
    int wheelPrice() const;
    /// "<car on show>OwnedWheel<index>", empty when no car is on show.
    std::string ownedKey() const;

    void click();
    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ModificationWheel>& t);
    void onCreate() override;
    void onFrame() override;

private:
    bool catalogueUnlocked_ = false;
};

class ModificationUpgrade : public engine::Component {
public:
    enum class UpgradeClass { Speed, Handling, Brake, Siren, NOS, Turbo };
    UpgradeClass upgradeClass = UpgradeClass::Speed;
    engine::Ref<shell::ModApplier> applier;
    int upgradePrice = 0;
    bool fullyUpgraded = false;
    PriceTag tag;

    void click();
    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ModificationUpgrade>& t);
    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

private:
    bool isFullyUpgraded() const;
};

}  // namespace menus

template <>
struct engine::EnumNames<menus::ModificationColor::PickedColor> {
    static constexpr std::array names{"Orange", "Red",   "Green", "Blue",    "Yellow",
                                      "Black",  "White", "Cyan",  "Magenta", "Pink"};
};
template <>
struct engine::EnumNames<menus::ModificationUpgrade::UpgradeClass> {
    static constexpr std::array names{"Speed", "Handling", "Brake", "Siren", "NOS", "Turbo"};
};
