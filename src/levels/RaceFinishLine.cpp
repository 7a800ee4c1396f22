#include "levels/RaceFinishLine.h"

#include "platform/physics.h"

namespace levels {
using namespace engine;

namespace {

/// Shows the panel of a results canvas: its second child.
void showPanel(const char* canvas) {
    SceneObject* c = find(canvas);
    if (SceneObject* panel = c ? c->child(1) : nullptr) panel->setActive(true);
}

}  // namespace

void RaceFinishLine::onTriggerEnter(Collider& other) {
    if (Time::timeScale() != 1) return;
    // A car's body and the parts on it each cross the line; the car is the body's object.
    SceneObject& entering = other.object();
    if (entering.compareTag("Player")) {
        showPanel("KX_MissionComp Canvas");
        log("Player Win");
    }
    if (entering.compareTag("RaceCar")) {
        log("another Win");
        showPanel("KX_Gameover Canvas");
    }
}

}  // namespace levels
