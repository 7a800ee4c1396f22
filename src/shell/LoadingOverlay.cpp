#include "shell/LoadingOverlay.h"

#include "kit/LevelRules.h"
#include "platform/audio.h"
#include "shell/SoundSetting.h"

namespace shell {
using namespace engine;

namespace {
/// One step of the fill per frame; a float, as the image stores it.
constexpr float kFillStep = 0.01f;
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
    image->setFillAmount(image->fillAmount() + kFillStep);
    if (image->fillAmount() != 1.0f || !firstLoading.get()) return;
    SoundSetting::applyToListenerAndCamera();
    if (Scenes::activeIndex() == kit::kMainMenuScene) object().setActive(false);
    firstLoading = false;
}

}  // namespace shell
