#include "shell/LoadingOverlay.h"

#include "kit/LevelRules.h"
#include "platform/audio.h"
#include "shell/SoundSetting.h"

namespace shell {
using namespace engine;

namespace {
/// One step of the fill for each sixtieth of a second of real time; a float, as the image
/// stores it. At 60 frames a second that is one step a frame, full on the 101st frame.
constexpr float kFillStep = 0.01f;
constexpr double kStepSeconds = 1.0 / 60.0;

/// The fill a frame of `realSeconds` adds. In real time rather than per frame, so a slow
/// window is not held behind the overlay for longer; a frame longer than the engine's
/// longest (a scene load's hitch) counts as that long, so the overlay is never skipped.
float fillStepFor(double realSeconds) {
    const double longest = Engine::get().config().maxFrameTime;
    const double seconds = realSeconds < 0 ? 0 : (realSeconds > longest ? longest : realSeconds);
    // Exactly one step when the frame is a sixtieth of a second, as a headless run's are.
    if (seconds == kStepSeconds) return kFillStep;
    return static_cast<float>(kFillStep * (seconds / kStepSeconds));
}
}  // namespace

void LoadingOverlay::describe(Fields& f) { f("LoadingSlider", progressImage); }

void LoadingOverlay::onEnable() {
    if (Image* image = progressImage.get()) image->setFillAmount(0);
    AudioListener::setPause(true);
}

void LoadingOverlay::onFirstFrame() {
    if (!progressImage && object().childCount() > 2) progressImage = object().child(2)->getComponent<Image>();
    if (!progressImage) logLine("LoadingScreen on ", object().name(), ": child 2 carries no image to fill");
    if (Image* image = progressImage.get()) image->setFillAmount(0);
    Time::setTimeScale(0);
    firstLoading = true;
    AudioListener::setPause(true);
}

void LoadingOverlay::onFrame() {
    Image* image = progressImage.get();
    if (!image) return;
    image->setFillAmount(image->fillAmount() + fillStepFor(Time::unscaledDeltaTime()));
    if (image->fillAmount() != 1.0f || !firstLoading.get()) return;
    SoundSetting::applyToListenerAndCamera();
    if (Scenes::activeIndex() == kit::kMainMenuScene) object().setActive(false);
    firstLoading = false;
}

}  // namespace shell
