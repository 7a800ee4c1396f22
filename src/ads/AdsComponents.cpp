#include "ads/AdsComponents.h"

#include "ads/AdHub.h"

void registerAdsComponents() { engine::registerComponent<AdHub>("AdHub"); }
