#pragma once
// The HUD's "+" popups for near misses, overtakes and stunts. So far it carries only the
// side a popup appears on, which the near-miss event passes along.

#include <array>

#include "platform/engine.h"

class KX_DynamicScoreDisplayer : public engine::Component {
public:
    enum class Side { Left, Right, Center };
};

template <>
struct engine::EnumNames<KX_DynamicScoreDisplayer::Side> {
    static constexpr std::array names{"Left", "Right", "Center"};
};
