#pragma once
// Marks where the low chase view sits on a car: behind it, about wheel height.

#include "platform/engine.h"

namespace vehicle {
class WheelCameraMarker : public engine::Component {};

}  // namespace vehicle
