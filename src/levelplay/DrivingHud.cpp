#include "levelplay/DrivingHud.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kit/LevelRules.h"
#include "kit/RunState.h"
#include "levelplay/PlayerHandler.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"

namespace levelplay {
using namespace engine;

namespace {

/// `value` with a fixed number of decimals. A value that rounds to zero never shows a
/// minus sign: a car a few metres past the finish reads "0.00", not "-0.00".
void formatFixed(double value, int decimals, char* out, int size) {
    std::snprintf(out, static_cast<size_t>(size), "%.*f", decimals, value);
    if (out[0] == '-' && std::strspn(out + 1, "0.") == std::strlen(out + 1)) std::memmove(out, out + 1, std::strlen(out));
}

/// Texts are only touched when they change, so an unchanged readout costs no layout.
void setText(Ref<Text>& text, const char* value) {
    Text* t = text.get();
    if (t && t->text != value) t->text.assign(value);
}

Vec2 lerp(Vec2 a, Vec2 b, double t) {
    t = mathf::clamp01(t);
    return a + (b - a) * t;
}

/// Eases a rectangle towards its place, or towards its parking spot `offset` units to the side.
void slide(RectTransform* rect, Vec2 place, double offset, double t) {
    if (!rect) return;
    rect->anchoredPosition = lerp(rect->anchoredPosition, Vec2{place.x + offset, place.y}, t);
}

RectTransform* rectOf(const Ref<Image>& image) {
    Image* i = image.get();
    return i ? i->rectTransform() : nullptr;
}

/// Switches an object only when its state differs, so nothing is re-enabled every frame.
void showOnly(SceneObject* o, bool shown) {
    if (o && o->activeSelf() != shown) o->setActive(shown);
}

/// The nearest image on a text's object or above it; the text may start hidden.
Image* badgeOf(const Ref<Text>& text) {
    Text* t = text.get();
    return t ? t->object().getComponentInParent<Image>(true) : nullptr;
}

Vec2 placeOf(const Ref<Image>& image) {
    RectTransform* r = rectOf(image);
    return r ? r->anchoredPosition : Vec2{};
}

}  // namespace

void DrivingHud::formatTimeLeft(double seconds, char* out, int size) {
    // A run can end a frame after the clock passed zero; it never shows a negative time.
    if (!(seconds > 0)) seconds = 0;
    seconds = std::min(seconds, 6.0e6);  // keeps the minutes inside an int
    const int minutes = static_cast<int>(std::floor(seconds / 60));
    const int secs = static_cast<int>(std::floor(std::fmod(seconds, 60)));
    std::snprintf(out, static_cast<size_t>(size), "%02d:%02d", minutes, secs);
}

std::optional<double> DrivingHud::distanceShown(int level, double travelledKm) {
    const kit::LevelRules& rules = kit::levelRules(level);
    if (!rules.isLevel) return std::nullopt;
    if (rules.distanceCountsUp) return travelledKm;
    // The finish distance is whole kilometres, so the division is exact.
    return rules.finishDistance / 1000 - travelledKm;
}

void DrivingHud::describe(Fields& f) {
    f("displayType", displayType);
    f("score", score);
    f("timeLeft", timeLeft);
    f("combo", combo);
    f("speed", speed);
    f("distance", distance);
    f("highSpeed", highSpeed);
    f("oppositeDirection", oppositeDirection);
    f("bombSlider", bombSlider);
}

void DrivingHud::onCreate() {
    comboBadge = badgeOf(combo);
    highSpeedBadge = badgeOf(highSpeed);
    oppositeDirectionBadge = badgeOf(oppositeDirection);
    timeAttackBadge = badgeOf(timeLeft);
    comboPlace = placeOf(comboBadge);
    highSpeedPlace = placeOf(highSpeedBadge);
    oppositeDirectionPlace = placeOf(oppositeDirectionBadge);
    bombRect = bombSlider ? bombSlider->getComponent<RectTransform>() : nullptr;
    bombPlace = bombRect ? bombRect->anchoredPosition : Vec2{};
    // Every badge starts parked off screen: a new run has no combo, overspeed, opposite-lane
    // stretch or armed bomb yet, and must not show the badges leaving on its first frames.
    slide(rectOf(comboBadge), comboPlace, -kParkingOffset, 1);
    slide(rectOf(highSpeedBadge), highSpeedPlace, kParkingOffset, 1);
    slide(rectOf(oppositeDirectionBadge), oppositeDirectionPlace, -kParkingOffset, 1);
    slide(bombRect.get(), bombPlace, -kParkingOffset, 1);
    restartRefresh();
}

void DrivingHud::onEnable() {
    spawnedSubscription_ = PlayerHandler::playerSpawned.subscribe([this](PlayerHandler* p) { player = p; });
    restartRefresh();
}

void DrivingHud::onDisable() {
    PlayerHandler::playerSpawned.unsubscribe(spawnedSubscription_);
    spawnedSubscription_ = 0;
    stopSequence(refresh_);
    refresh_ = 0;
}

void DrivingHud::restartRefresh() {
    // Exactly one refresh runs while the HUD is enabled.
    stopSequence(refresh_);
    refresh_ = startSequence(refreshReadouts());
}

void DrivingHud::followPlayerVehicle() {
    const vehicle::VehicleSceneManager* vehicles = vehicle::VehicleSceneManager::existing();
    if (!vehicles || !vehicles->disableUIWhenNoPlayerVehicle) return;
    const vehicle::CarController* car = vehicles->activePlayerVehicle.get();
    if (car && car->isActiveAndEnabled()) {
        if (displayType != DisplayType::Customization) setDisplayType(DisplayType::Full);
    } else {
        setDisplayType(DisplayType::Off);
    }
}

void DrivingHud::onFrame() {
    followPlayerVehicle();
    const PlayerHandler* p = player.get();
    if (!p) return;
    // Game time: the badges stand still while the game is paused.
    const double t = kSlideRate * Time::deltaTime();
    slide(rectOf(comboBadge), comboPlace, p->combo < 2 ? -kParkingOffset : 0, t);
    slide(rectOf(highSpeedBadge), highSpeedPlace, p->highSpeedCurrent <= 0.1 ? kParkingOffset : 0, t);
    slide(rectOf(oppositeDirectionBadge), oppositeDirectionPlace,
          p->oppositeDirectionCurrent <= 0.1 ? -kParkingOffset : 0, t);
    if (const kit::RunState* run = kit::RunState::instance()) {
        Image* panel = timeAttackBadge.get();
        Slider* bomb = bombSlider.get();
        showOnly(panel ? &panel->object() : nullptr, run->mode == kit::RunState::Mode::TimeAttack);
        showOnly(bomb ? &bomb->object() : nullptr, run->mode == kit::RunState::Mode::Bomb);
    }
    // The bomb bar slides in once the bomb is armed.
    slide(bombRect.get(), bombPlace, p->bombTriggered ? 0 : -kParkingOffset, t);
}

Sequence DrivingHud::refreshReadouts() {
    for (;;) {
        co_await WaitSeconds{kRefreshPeriod};
        if (const PlayerHandler* p = player.get()) writeReadouts(*p);
    }
}

void DrivingHud::writeReadouts(const PlayerHandler& p) {
    // Large enough for any float written without decimals.
    char buf[64];
    const int n = static_cast<int>(sizeof buf);
    formatFixed(p.score, 0, buf, n);
    setText(score, buf);
    formatFixed(p.speed, 0, buf, n);
    setText(speed, buf);
    if (std::optional<double> km = distanceShown(Scenes::activeIndex(), p.distance)) {
        formatFixed(*km, 2, buf, n);
        setText(distance, buf);
    }
    formatFixed(p.highSpeedCurrent, 1, buf, n);
    setText(highSpeed, buf);
    formatFixed(p.oppositeDirectionCurrent, 1, buf, n);
    setText(oppositeDirection, buf);
    formatTimeLeft(p.timeLeft, buf, n);
    setText(timeLeft, buf);
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(p.combo));
    setText(combo, buf);
    const kit::RunState* run = kit::RunState::instance();
    if (Slider* bomb = bombSlider.get(); bomb && run && run->mode == kit::RunState::Mode::Bomb)
        bomb->setValue(p.bombHealth / 100);
}

}  // namespace levelplay
