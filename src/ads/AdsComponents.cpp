/*
 * Ties each advertising component class to its name string for lookup.
 */
#include "ads/AdsComponents.h"

#include "ads/AdHub.h"
#include "ads/CrossRewardedVideo.h"

void registerAdsComponents() {
    engine::registerComponent<AdHub>("AdHub");
    engine::registerComponent<CrossRewardedVideo>("CrossRewardedVideo");
}
