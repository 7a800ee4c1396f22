#pragma once
// The police car of the escape level. So far it carries only what the player car reads of
// it: whether the police has stopped the player.

#include "platform/engine.h"

class PoliceCar : public engine::Component {
public:
    /// Set when the police car has stopped the player in level 10.
    static inline engine::ClassField<bool> gameovermission10{false};
};
