/*
 * Owns the ring of skid-mark sections and the mesh drawn from it. onCreate must run before any
 * section is added, since it makes the ring. Sections from all callers gather there between
 * frames, and onLateFrame rebuilds and uploads the whole mesh once if any arrived.
 */
#include "visuals/SkidMarks.h"

#include <algorithm>

#include "platform/window.h"
#include "vehicle/VehicleSettings.h"

namespace visuals {
using namespace engine;

bool SkidMarks::shown() { return Window::isDrawing() && Quality::current().trails; }

// Looks for an existing manager before instantiating the template, so later callers get the same
// one. A copy without the component is logged and destroyed rather than left in the scene.
SkidMarks* SkidMarks::inScene(const vehicle::VehicleSettings& settings) {
    if (settings.dontUseSkidmarks) return nullptr;
    if (SkidMarks* found = findObjectOfType<SkidMarks>()) return found;
    if (settings.skidmarksManager.empty()) return nullptr;
    SceneObject* made = instantiate(settings.skidmarksManager, Vec3{}, Quat::identity());
    if (!made) return nullptr;
    SkidMarks* marks = made->getComponent<SkidMarks>();
    if (!marks) {
        logLine("Skidmarks: the template ", settings.skidmarksManager.path, " has no SkidMarks component");
        destroy(made);
    }
    return marks;
}

void SkidMarks::describe(Fields& f) {
    f("maxMarks", maxMarks, atLeast(1));
    f("markWidth", markWidth, atLeast(0));
    f("groundOffset", groundOffset);
}

void SkidMarks::onCreate() {
    ring_ = std::make_unique<SkidMarkRing>(maxMarks, markWidth, groundOffset);
    MeshFilter* filter = getComponent<MeshFilter>();
    if (!filter) filter = object().addComponent<MeshFilter>();
    if (!filter->mesh) filter->mesh = Mesh::create();
    mesh_ = filter->mesh;
    // The mesh's arrays are sized for a full ring once, here: a mesh copies into arrays of
    // exactly the size it is given, so a ring filling up would reallocate them every frame.
    const size_t vertices = static_cast<size_t>(ring_->maxMarks()) * 4;
    arrays_.vertices.assign(vertices, Vec3{});
    arrays_.normals.assign(vertices, Vec3{});
    arrays_.tangents.assign(vertices, Vec4{});
    arrays_.colors.assign(vertices, Color{});
    arrays_.uv.assign(vertices, Vec2{});
    // Four vertices and six indices per quad: 1024 sections give 4096 vertices and 6144 indices.
    arrays_.triangles.assign(vertices / 4 * 6, 0);
    upload();
    // The upload held only zeroed placeholders; clearing them leaves the mesh empty until the
    // first rebuild.
    mesh_->clear();
}

void SkidMarks::upload() {
    mesh_->clear();
    mesh_->setVertices(arrays_.vertices);
    mesh_->setNormals(arrays_.normals);
    mesh_->setTangents(arrays_.tangents);
    mesh_->setColors(arrays_.colors);
    mesh_->setUv(arrays_.uv);
    mesh_->setTriangles(arrays_.triangles);
}

void SkidMarks::onFirstFrame() {
    // The sections are in world coordinates.
    transform().setPositionAndRotation(Vec3{}, Quat::identity());
    transform().setLocalScale({1, 1, 1});
}

int SkidMarks::addSkidMark(const Vec3& pos, const Vec3& normal, double intensity, int lastIndex) {
    return ring_->addSkidMark(pos, normal, intensity, lastIndex);
}

void SkidMarks::onLateFrame() {
    if (!ring_->updated() || !mesh_) return;
    // This also resets updated(), so frames without new sections return early above.
    ring_->buildMesh(arrays_);
    upload();
}

}  // namespace visuals
