/*
 * Stores skid-mark sections under ever-growing numbers, each written to the slot given by its
 * number modulo the ring size. A section names its predecessor by number, not slot, which lets
 * buildMesh tell whether that predecessor has been overwritten. Adding a section computes its
 * edges and sets the updated flag; building clears the flag and turns the linked sections into
 * quads.
 */
#include "visuals/SkidMarkRing.h"

#include <algorithm>
#include <cassert>

namespace visuals {
using namespace engine;

// At least one slot must exist, because slot() divides by the ring size.
SkidMarkRing::SkidMarkRing(int maxMarks, double markWidth, double groundOffset)
    : sections_(static_cast<size_t>(std::max(maxMarks, 1))), markWidth_(markWidth), groundOffset_(groundOffset) {}

int SkidMarkRing::addSkidMark(const Vec3& pos, const Vec3& normal, double intensity, int lastIndex) {
    intensity = std::min(intensity, 1.0);
    if (intensity < 0) return -1;
    Section& c = sections_[slot(numMarks_)];
    c.pos = pos + normal * groundOffset_;
    c.normal = normal;
    c.intensity = intensity;
    c.lastIndex = lastIndex;
    if (lastIndex != -1) {
        Section& l = sections_[slot(lastIndex)];
        // Perpendicular to both the travel and the ground normal, so the mark lies flat on the
        // ground and half its width falls on either side.
        const Vec3 across = cross(c.pos - l.pos, normal).normalized();
        const Vec3 half = across * (markWidth_ * 0.5);
        c.posl = c.pos + half;
        c.posr = c.pos - half;
        c.tangent = Vec4(across, 1);
        // A trail's first section gets its edges only now, from the second one's position, so
        // the first quad of every trail has no length.
        if (l.lastIndex == -1) {
            l.tangent = c.tangent;
            l.posl = c.posl;
            l.posr = c.posr;
        }
    }
    updated_ = true;
    return static_cast<int>(numMarks_++);
}

int SkidMarkRing::buildMesh(MeshArrays& a) {
    updated_ = false;
    a.vertices.clear();
    a.normals.clear();
    a.tangents.clear();
    a.colors.clear();
    a.uv.clear();
    a.triangles.clear();
    const size_t quadsMax = sections_.size();
    a.vertices.reserve(quadsMax * 4);
    a.normals.reserve(quadsMax * 4);
    a.tangents.reserve(quadsMax * 4);
    a.colors.reserve(quadsMax * 4);
    a.uv.reserve(quadsMax * 4);
    a.triangles.reserve(quadsMax * 6);

    const long long maxMarks = static_cast<long long>(sections_.size());
    // Slots not yet written must be left out: their default lastIndex of 0 would pass for a link
    // to section 0.
    const long long used = std::min(numMarks_, maxMarks);
    int quads = 0;
    for (long long i = 0; i < used; ++i) {
        const Section& s = sections_[static_cast<size_t>(i)];
        // Only sections whose predecessor is still in the ring join up to it.
        if (s.lastIndex == -1 || s.lastIndex < numMarks_ - maxMarks) continue;
        // With 4 slots and 6 sections added, numbers 2 to 5 remain; section 2 continuing 1 is
        // skipped, while section 3 still joins to 2.
        const Section& p = sections_[slot(s.lastIndex)];
        const int k = quads++;
        a.vertices.insert(a.vertices.end(), {p.posl, p.posr, s.posl, s.posr});
        a.normals.insert(a.normals.end(), {p.normal, p.normal, s.normal, s.normal});
        a.tangents.insert(a.tangents.end(), {p.tangent, p.tangent, s.tangent, s.tangent});
        const Color pc{0, 0, 0, static_cast<float>(p.intensity)};
        const Color sc{0, 0, 0, static_cast<float>(s.intensity)};
        a.colors.insert(a.colors.end(), {pc, pc, sc, sc});
        a.uv.insert(a.uv.end(), {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}});
        const int v = 4 * k;
        // Vertices v and v + 1 are the predecessor's left and right edges, v + 2 and v + 3 this
        // section's; both triangles wind the same way.
        a.triangles.insert(a.triangles.end(), {v, v + 2, v + 1, v + 2, v + 3, v + 1});
    }
    assert(a.vertices.size() <= quadsMax * 4 && "a ring gives at most one quad per slot");
    return quads;
}

}  // namespace visuals
