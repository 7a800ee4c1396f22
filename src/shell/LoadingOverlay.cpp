#include "shell/LoadingOverlay.h"

#include <algorithm>

#include "kit/LevelRules.h"
#include "platform/audio.h"
#include "shell/SoundSetting.h"

namespace shell {
using namespace engine;

namespace {
/// The overlay's course: full after 101 sixtieths of a second of real time, the 101st
/// frame at 60 frames a second, and 0.01 of fill for each sixtieth on the way.
constexpr double kFullSeconds = 101.0 / 60.0;
constexpr double kFillPerSecond = 0.6;
/// Just short of full: only the end of the course makes the image exactly full.
constexpr float kAlmostFull = 0.9999993f;
}  // namespace

void LoadingOverlay::describe(Fields& f) { f("LoadingSlider", progressImage); }

void LoadingOverlay::onEnable() {
    shownSeconds_ = 0;
    if (Image* image = progressImage.get()) image->setFillAmount(0);
    AudioListener::setPause(true);
}

void LoadingOverlay::onFirstFrame() {
    if (!progressImage && object().childCount() > 2) progressImage = object().child(2)->getComponent<Image>();
    if (!progressImage) logLine("LoadingScreen on ", object().name(), ": child 2 carries no image to fill");
    shownSeconds_ = 0;
    if (Image* image = progressImage.get()) image->setFillAmount(0);
    Time::setTimeScale(0);
    firstLoading = true;
    AudioListener::setPause(true);
}

void LoadingOverlay::onFrame() {
    Image* image = progressImage.get();
    if (!image) return;
    // Real time rather than frames, so a slow window is not held longer than a fast one; a
    // frame longer than the engine's longest (a scene load's hitch) counts as that long, so
    // one slow frame never skips the overlay.
    const double longest = Engine::get().config().maxFrameTime;
    shownSeconds_ += std::clamp(Time::unscaledDeltaTime(), 0.0, longest);
    const bool full = shownSeconds_ >= kFullSeconds - 1e-9;
    image->setFillAmount(full ? 1.0f : std::min(kAlmostFull, static_cast<float>(shownSeconds_ * kFillPerSecond)));
    if (image->fillAmount() != 1.0f || !firstLoading.get()) return;
    SoundSetting::applyToListenerAndCamera();
    if (Scenes::activeIndex() == kit::kMainMenuScene) object().setActive(false);
    firstLoading = false;
}

}  // namespace shell
