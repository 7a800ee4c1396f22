/*
 * Bends plain vertex arrays around contact points and later eases them back. Nothing is stored
 * between calls: the caller owns both arrays, which are paired by index, so they must keep the
 * same vertex order. Every limit is measured from the undeformed place, not from the last dent.
 */
#include "vehicle/MeshDamage.h"

#include <cmath>

namespace vehicle {
using engine::Vec3;

bool MeshDamage::deform(std::span<Vec3> vertices, std::span<const Vec3> original,
                            std::span<const Vec3> contactPoints, const Dent& dent) {
    bool moved = false;
    const double r2 = dent.radius * dent.radius;
    for (const Vec3& p : contactPoints) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            Vec3& q = vertices[i];
            const double d2 = (p - q).sqrLength();
            if (d2 >= r2) continue;
            const double d = std::sqrt(d2);
            // A wrinkle that depends only on where the vertex is, so a dent looks crumpled
            // yet the same impact always gives the same shape.
            const Vec3 wrinkle = Vec3(std::sin(q.y * 1000), std::sin(q.z * 1000), std::sin(q.x * 100)).normalized();
            // The push fades linearly with distance: at 0.25 m with radius 0.5 and cos 1, half of
            // it is left. The wrinkle does not fade; with randomize 1 it is 1/500, or 2 mm.
            q += dent.rot * (dent.push * ((dent.radius - d) / dent.radius * dent.cos) + wrinkle * (dent.randomize / 500));
            if (dent.maximumDamage > 0 && i < original.size()) {
                const Vec3 offset = q - original[i];
                if (offset.length() > dent.maximumDamage) q = original[i] + offset.normalized() * dent.maximumDamage;
            }
            moved = true;
        }
    }
    return moved;
}

bool MeshDamage::repair(std::span<Vec3> vertices, std::span<const Vec3> original, double rate, double doneDistance) {
    bool done = true;
    for (size_t i = 0; i < vertices.size() && i < original.size(); ++i) {
        // Closes a fixed share of the gap per call: rate 0.1 turns 10 cm into 9 cm.
        vertices[i] += (original[i] - vertices[i]) * rate;
        if ((original[i] - vertices[i]).length() >= doneDistance) done = false;
    }
    return done;
}

}  // namespace vehicle
