#pragma once
// The engine's services as the engine object hands them out. The engine makes each one
// once, at start-up, in the order of the frame (see startup/EngineSystems.cpp), and
// owns it until it goes; services and components reach each other through this table,
// never through pointers of their own.

namespace engine {

class AdSystem;
class AudioSystem;
class GameServicesSystem;
class InputSystem;
class PhysicsWorld;
class RenderSystem;
class UiSystem;
namespace nav {
class NavigationSystem;
}

struct Services {
    InputSystem* input = nullptr;
    UiSystem* ui = nullptr;
    PhysicsWorld* physics = nullptr;
    nav::NavigationSystem* navigation = nullptr;
    RenderSystem* render = nullptr;
    AudioSystem* audio = nullptr;
    AdSystem* ads = nullptr;
    GameServicesSystem* gameServices = nullptr;
};

/// The running engine's services. With no engine (before the first, between two, at exit)
/// every entry is null, and the platform calls fall back to their documented defaults.
const Services& services();

}  // namespace engine
