#include "levels/FinishOrder.h"

#include <string>

#include "platform/physics.h"
#include "platform/rendering.h"

namespace levels {
using namespace engine;

void FinishOrder::describe(Fields& f) { f("pos", pos); }

void FinishOrder::onFirstFrame() { pos = 1; }

void FinishOrder::onTriggerEnter(Collider& other) {
    SceneObject& marker = other.object();
    if (!marker.compareTag("3dText")) return;
    logLine(marker.tag(), " NAME ", marker.name());
    // The marker's background: a mesh on the marker or on its nearest parent that has one.
    for (SceneObject* o = &marker; o; o = o->parent())
        if (MeshRenderer* background = o->getComponent<MeshRenderer>()) {
            background->setEnabled(true);
            break;
        }
    if (TextMesh* text = marker.getComponent<TextMesh>()) text->text = std::to_string(pos);
    pos += 1;
}

}  // namespace levels
