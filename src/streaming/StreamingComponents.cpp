/*
 * Ties each component type to the string by which data files refer to it. The strings are part of
 * the data format: a renamed class must keep its string, or existing data no longer finds it.
 */
#include "streaming/StreamingComponents.h"

#include "streaming/KX_BarrierCollisionProtector.h"
#include "streaming/KX_RoadPooling.h"
#include "streaming/KX_SetLightmapsManually.h"
#include "streaming/KX_TrafficCar.h"
#include "streaming/KX_TrafficPooling.h"

void registerStreamingComponents() {
    engine::registerComponent<KX_RoadPooling>("KX_RoadPooling");
    engine::registerComponent<KX_SetLightmapsManually>("KX_SetLightmapsManually");
    engine::registerComponent<KX_TrafficPooling>("KX_TrafficPooling");
    engine::registerComponent<KX_TrafficCar>("KX_TrafficCar");
    engine::registerComponent<KX_BarrierCollisionProtector>("KX_BarrierCollisionProtector");
}
