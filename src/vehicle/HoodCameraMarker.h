#pragma once
// Marks where the first-person view sits on a car: on the hood, looking ahead.

#include "platform/engine.h"

namespace vehicle {
class HoodCameraMarker : public engine::Component {};

}  // namespace vehicle
