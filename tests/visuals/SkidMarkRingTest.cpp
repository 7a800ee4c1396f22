// The skid-mark ring: trails, the quads joining their sections, and the ring wrapping over
// its oldest sections.

#include <gtest/gtest.h>

#include "visuals/SkidMarkRing.h"

namespace visuals {
using namespace engine;

namespace {
const Vec3 kUp{0, 1, 0};

// A trail along +z, one section every `step` metres, continuing from `last`.
int layTrail(SkidMarkRing& ring, int sections, double z0, double step, double intensity, int last = -1) {
    for (int i = 0; i < sections; ++i) last = ring.addSkidMark({0, 0, z0 + i * step}, kUp, intensity, last);
    return last;
}
}  // namespace

TEST(SkidMarkRing, TrailQuadsStartWithAZeroLengthOneThenFollowTheWheel) {
    SkidMarkRing ring(16, 0.3, 0.02);
    SkidMarkRing::MeshArrays mesh;

    EXPECT_EQ(ring.addSkidMark({0, 0, 0}, kUp, 0.5, -1), 0);
    EXPECT_TRUE(ring.updated());
    EXPECT_EQ(ring.buildMesh(mesh), 0) << "a trail's first section has nothing to join";
    EXPECT_FALSE(ring.updated());

    EXPECT_EQ(ring.addSkidMark({0, 0, 1}, kUp, 0.5, 0), 1);
    ASSERT_EQ(ring.buildMesh(mesh), 1);
    // The first quad has both ends at the first section's edges, taken from the second one.
    EXPECT_EQ(mesh.vertices[0], mesh.vertices[2]);
    EXPECT_EQ(mesh.vertices[1], mesh.vertices[3]);

    EXPECT_EQ(ring.addSkidMark({0, 0, 2}, kUp, 2.0, 1), 2);
    ASSERT_EQ(ring.buildMesh(mesh), 2);
    ASSERT_EQ(mesh.vertices.size(), 8u);
    ASSERT_EQ(mesh.triangles.size(), 12u);
    // Second quad: from section 1's edges to section 2's, 1 m long, 0.3 m wide, lifted 2 cm.
    const Vec3 pl = mesh.vertices[4], pr = mesh.vertices[5], sl = mesh.vertices[6], sr = mesh.vertices[7];
    EXPECT_NEAR(distance(pl, pr), 0.3, 1e-12);
    EXPECT_NEAR(sl.z - pl.z, 1.0, 1e-12);
    EXPECT_NEAR(sl.y, 0.02, 1e-12);
    EXPECT_NEAR(sr.x, -sl.x, 1e-12);
    EXPECT_FLOAT_EQ(mesh.colors[4].a, 0.5f);
    EXPECT_FLOAT_EQ(mesh.colors[6].a, 1.0f) << "intensity is capped at 1";
    EXPECT_EQ(mesh.colors[6].r, 0.0f);
    const std::vector<int> second{4, 6, 5, 6, 7, 5};
    EXPECT_EQ(std::vector<int>(mesh.triangles.begin() + 6, mesh.triangles.end()), second);
    EXPECT_EQ(mesh.uv[7], (Vec2{1, 1}));
    EXPECT_EQ(mesh.tangents[6].w, 1.0);
}

TEST(SkidMarkRing, NegativeIntensityAddsNothing) {
    SkidMarkRing ring(8);
    EXPECT_EQ(ring.addSkidMark({0, 0, 0}, kUp, -0.1, -1), -1);
    EXPECT_EQ(ring.numMarks(), 0);
    EXPECT_FALSE(ring.updated());
}

TEST(SkidMarkRing, ANewTrailIsNotJoinedToTheOldOne) {
    SkidMarkRing ring(32);
    SkidMarkRing::MeshArrays mesh;
    layTrail(ring, 4, 0, 1, 0.5);
    layTrail(ring, 3, 10, 1, 0.5);
    // Three quads for the first trail, two for the second; none spans the 6 m gap.
    ASSERT_EQ(ring.buildMesh(mesh), 5);
    for (size_t q = 0; q < 5; ++q) EXPECT_LE(mesh.vertices[4 * q + 2].z - mesh.vertices[4 * q].z, 1.0 + 1e-9);
}

TEST(SkidMarkRing, WrappingOverwritesTheOldestAndDropsTheQuadToIt) {
    constexpr int kMax = 8;
    SkidMarkRing ring(kMax);
    SkidMarkRing::MeshArrays mesh;
    int last = layTrail(ring, kMax, 0, 1, 0.5);
    EXPECT_EQ(ring.buildMesh(mesh), kMax - 1);
    const auto* storage = mesh.vertices.data();

    // One more section lands in slot 0, over section 0; section 1's quad joined section 0,
    // which has left the ring, so it goes; the new section joins section 7.
    last = ring.addSkidMark({0, 0, kMax}, kUp, 0.5, last);
    EXPECT_EQ(last, kMax);
    EXPECT_EQ(ring.section(kMax).pos.z, kMax);
    ASSERT_EQ(ring.buildMesh(mesh), kMax - 1);
    EXPECT_EQ(mesh.vertices[2].z, kMax) << "slot 0 now ends the trail, and comes first";

    // Many laps later the ring still holds one trail of kMax sections and the arrays are
    // refilled in place.
    last = layTrail(ring, 5 * kMax + 3, kMax + 1, 1, 0.5, last);
    EXPECT_EQ(ring.numMarks(), 6 * kMax + 4);
    EXPECT_EQ(ring.buildMesh(mesh), kMax - 1);
    EXPECT_EQ(mesh.vertices.data(), storage) << "a rebuild reuses the arrays";
    EXPECT_LE(mesh.vertices.size(), static_cast<size_t>(4 * kMax));
}

}  // namespace visuals
