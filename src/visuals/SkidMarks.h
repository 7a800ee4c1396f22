#pragma once
// The skid marks of a scene: one object at the world origin whose mesh holds the marks of
// every car, from a ring of the latest sections (SkidMarkRing). Tyres add sections in their
// physics steps; the mesh is rebuilt after the frame, only when a section was added.

#include <memory>

#include "platform/engine.h"
#include "platform/rendering.h"
#include "visuals/SkidMarkRing.h"

namespace vehicle {
class VehicleSettings;
}

namespace visuals {

class SkidMarks : public engine::Component {
public:
    /// Sections in the ring; the oldest is overwritten once it is full.
    int maxMarks = 1024;
    /// Width of a mark, m.
    double markWidth = 0.275;
    /// Height of a mark above the ground, along the ground's normal, m.
    double groundOffset = 0.02;

    /// Marks are laid and drawn: frames are drawn and the quality level draws trails.
    static bool shown();
    /// The scene's manager, or a new copy of the settings' skid-mark template at the origin
    /// when the scene has none; nullptr when the settings use no skid marks or give no
    /// template that holds one.
    static SkidMarks* inScene(const vehicle::VehicleSettings& settings);

    /// Adds a section continuing section lastIndex (-1 starts a trail); returns its number,
    /// or -1 when nothing was added.
    int addSkidMark(const engine::Vec3& pos, const engine::Vec3& normal, double intensity, int lastIndex);
    const SkidMarkRing& ring() const { return *ring_; }
    /// The mesh the marks are built into.
    const engine::Mesh* mesh() const { return mesh_.get(); }

    void describe(engine::Fields& f) override;
    void onCreate() override;
    void onFirstFrame() override;
    void onLateFrame() override;

private:
    /// Copies the arrays into the mesh (which keeps their room).
    void upload();

    std::unique_ptr<SkidMarkRing> ring_;
    SkidMarkRing::MeshArrays arrays_;
    std::shared_ptr<engine::Mesh> mesh_;
};

}  // namespace visuals
