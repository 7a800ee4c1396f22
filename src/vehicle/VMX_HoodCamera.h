#pragma once
// Marks where the first-person view sits on a car: on the hood, looking ahead.

#include "platform/engine.h"

class VMX_HoodCamera : public engine::Component {};
