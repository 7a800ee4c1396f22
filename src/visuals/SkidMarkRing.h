#pragma once
// The skid marks of a whole scene: a fixed ring of sections that every slipping tyre of every
// car adds to, and the quads that join each section to the one before it on its trail. Once
// the ring is full a new section overwrites the oldest; nothing is allocated after creation,
// and the mesh arrays are refilled in place.

#include <vector>

#include "platform/math.h"
#include "platform/rendering.h"

namespace visuals {

class SkidMarkRing {
public:
    /// One slot of the ring: a point of a trail and the two edges of the mark there.
    struct Section {
        engine::Vec3 pos;  ///< world, m, already lifted off the ground
        engine::Vec3 normal;
        engine::Vec4 tangent;
        engine::Vec3 posl;  ///< left edge, world
        engine::Vec3 posr;  ///< right edge, world
        double intensity = 0;  ///< 0..1, the mark's darkness
        int lastIndex = 0;  ///< number of the section this one continues; -1 opens a trail
    };

    /// The arrays a mesh is built from, kept between builds so a rebuild does not allocate.
    struct MeshArrays {
        std::vector<engine::Vec3> vertices, normals;
        std::vector<engine::Vec4> tangents;
        std::vector<engine::Color> colors;
        std::vector<engine::Vec2> uv;
        std::vector<int> triangles;
    };

    /// A ring of maxMarks sections (at least one); widths and offsets in metres.
    explicit SkidMarkRing(int maxMarks = 1024, double markWidth = 0.275, double groundOffset = 0.02);

    /// Adds a section lifted groundOffset along normal, continuing section lastIndex (-1 opens
    /// a trail). Intensity above 1 counts as 1; below 0 nothing is added and -1 comes back.
    /// Returns the new section's number.
    int addSkidMark(const engine::Vec3& pos, const engine::Vec3& normal, double intensity, int lastIndex);

    /// Refills arrays with one quad per section whose predecessor is still in the ring, in slot
    /// order, and clears updated(). Returns the number of quads.
    int buildMesh(MeshArrays& arrays);

    int maxMarks() const { return static_cast<int>(sections_.size()); }
    double markWidth() const { return markWidth_; }
    /// Sections added so far; grows without bound, the slot is this modulo maxMarks().
    long long numMarks() const { return numMarks_; }
    /// A section was added since the last build.
    bool updated() const { return updated_; }
    /// The section that number n was written to (its slot may have been overwritten since).
    const Section& section(long long n) const { return sections_[slot(n)]; }

private:
    size_t slot(long long n) const { return static_cast<size_t>(n % static_cast<long long>(sections_.size())); }

    std::vector<Section> sections_;
    double markWidth_;
    double groundOffset_;
    long long numMarks_ = 0;
    bool updated_ = false;
};

}  // namespace visuals
