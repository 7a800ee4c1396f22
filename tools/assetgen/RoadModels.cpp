// Road segments and what stands beside them. A segment is 60 m long, from z = 0 to 60,
// so segments laid end to end join without a seam. Its asphalt is one model (the part
// the road pool measures); the verges, guard rails and scenery are another, in three
// variants (woods, lamps and bushes, a town with hills), so the chain of segments does
// not repeat every 60 m. Cones and the stunt ramp are small props.
//
// Four lanes of 3.6 m with their centres at x = -5.4, -1.8, 1.8 and 5.4; a paved
// shoulder to 8.8 m; guard rails at 9.3 m.

#include <cmath>
#include <cstdint>

#include "assetgen/Generators.h"
#include "assetgen/MeshBuilder.h"

namespace assetgen {

namespace {

constexpr float kLength = 60, kLane = 3.6f, kEdge = 7.2f, kShoulder = 8.8f, kRail = 9.3f;

/// A small deterministic random source, so every build writes the same scenery.
struct Rng {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

void flat(Builder& b, float x0, float x1, float z0, float z1, float y) {
    b.quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, {0, 1, 0});
}

/// Asphalt in 10 m patches of slightly different greys, darker wheel tracks, and the
/// markings: solid edge lines, dashed lane lines, and a dashed or a double solid centre.
Part asphalt(bool twoWay) {
    Part p{"Asphalt"};
    Builder b(p);
    Rng rng{twoWay ? 7u : 3u};
    const Rgb tar{0.25f, 0.25f, 0.27f};
    for (float z = 0; z < kLength; z += 10) {
        // Lanes, then the shoulders.
        for (int lane = -2; lane < 2; ++lane) {
            float x0 = float(lane) * kLane, x1 = x0 + kLane, c = (x0 + x1) / 2;
            float f = rng.range(0.97f, 1.03f);
            b.color(shade(tar, f));
            flat(b, x0, c - 1.05f, z, z + 10, 0);
            flat(b, c - 0.55f, c + 0.55f, z, z + 10, 0);
            flat(b, c + 1.05f, x1, z, z + 10, 0);
            // Worn tracks only just darker: seen down the road, strong ones fan out as dark streaks.
            b.color(shade(tar, f * 0.96f));
            flat(b, c - 1.05f, c - 0.55f, z, z + 10, 0);
            flat(b, c + 0.55f, c + 1.05f, z, z + 10, 0);
        }
        b.color(shade(tar, 1.12f));
        flat(b, -kShoulder, -kEdge, z, z + 10, 0);
        flat(b, kEdge, kShoulder, z, z + 10, 0);
    }
    // Markings lie 1 cm above the asphalt.
    const float y = 0.01f;
    const Rgb white{0.92f, 0.92f, 0.9f}, yellow{0.95f, 0.75f, 0.1f};
    b.color(white);
    for (float s : {-1.0f, 1.0f}) flat(b, s * kEdge - 0.08f, s * kEdge + 0.08f, 0, kLength, y);
    for (float z = 0; z < kLength; z += 12)
        for (float x : {-kLane, kLane}) flat(b, x - 0.07f, x + 0.07f, z + 1, z + 7, y);
    if (twoWay) {
        b.color(yellow);
        for (float x : {-0.16f, 0.16f}) flat(b, x - 0.06f, x + 0.06f, 0, kLength, y);
    } else {
        for (float z = 0; z < kLength; z += 12) flat(b, -0.07f, 0.07f, z + 1, z + 7, y);
    }
    return p;
}

void guardRails(Builder& b) {
    const Rgb steel{0.7f, 0.72f, 0.75f}, post{0.45f, 0.46f, 0.48f};
    for (float s : {-1.0f, 1.0f}) {
        b.color(steel).box({s * kRail, 0.62f, kLength / 2}, {0.06f, 0.32f, kLength});
        b.color(shade(steel, 0.8f)).box({s * (kRail + 0.05f), 0.62f, kLength / 2}, {0.04f, 0.12f, kLength});
        for (float z = 2; z < kLength; z += 4) b.color(post).box({s * (kRail + 0.1f), 0.4f, z}, {0.1f, 0.8f, 0.1f});
    }
}

void grass(Builder& b, Rng& rng) {
    const Rgb g{0.3f, 0.5f, 0.2f};
    for (float s : {-1.0f, 1.0f}) {
        b.color({0.42f, 0.4f, 0.33f});
        flat(b, s > 0 ? kShoulder : -kRail - 0.6f, s > 0 ? kRail + 0.6f : -kShoulder, 0, kLength, -0.01f);
        for (float z = 0; z < kLength; z += 20) {
            float x0 = kRail + 0.6f;
            for (float x1 : {20.0f, 45.0f, 90.0f, 160.0f}) {
                b.color(shade(g, rng.range(0.9f, 1.08f)));
                if (s > 0) flat(b, x0, x1, z, z + 20, -0.02f);
                else flat(b, -x1, -x0, z, z + 20, -0.02f);
                x0 = x1;
            }
        }
    }
}

void tree(Builder& b, Rng& rng, float x, float z) {
    float h = rng.range(4.5f, 8.0f), r = h * rng.range(0.22f, 0.3f);
    b.color({0.35f, 0.24f, 0.14f}).prism({x, 0, z}, 1, h * 0.3f, 0.18f, 0.14f, 5);
    Rgb leaf = shade({0.16f, 0.38f, 0.16f}, rng.range(0.8f, 1.15f));
    b.color(leaf).prism({x, h * 0.25f, z}, 1, h * 0.5f, r, r * 0.4f, 7, rng.range(0, 1));
    b.color(shade(leaf, 1.1f)).prism({x, h * 0.55f, z}, 1, h * 0.45f, r * 0.75f, 0, 7, rng.range(0, 1));
}

void roundTree(Builder& b, Rng& rng, float x, float z) {
    float h = rng.range(3.5f, 6.0f), r = rng.range(1.4f, 2.2f);
    b.color({0.38f, 0.27f, 0.16f}).prism({x, 0, z}, 1, h * 0.55f, 0.2f, 0.16f, 5);
    Rgb leaf = shade({0.25f, 0.45f, 0.15f}, rng.range(0.85f, 1.15f));
    b.color(leaf).prism({x, h * 0.45f, z}, 1, r * 0.8f, r * 0.7f, r, 6);
    b.color(shade(leaf, 1.08f)).prism({x, h * 0.45f + r * 0.8f, z}, 1, r * 0.9f, r, 0.2f, 6);
}

void hill(Builder& b, Rng& rng, float x, float z) {
    float r = rng.range(25, 45), h = rng.range(14, 30);
    b.color(shade({0.32f, 0.45f, 0.25f}, rng.range(0.85f, 1.05f))).prism({x, -0.5f, z}, 1, h, r, r * 0.25f, 7, rng.range(0, 1));
}

void building(Builder& b, Rng& rng, float x, float z) {
    float w = rng.range(8, 14), d = rng.range(8, 14), h = rng.range(6, 18);
    static const Rgb walls[] = {{0.78f, 0.72f, 0.62f}, {0.62f, 0.64f, 0.68f}, {0.75f, 0.55f, 0.45f}, {0.85f, 0.83f, 0.78f}};
    Rgb wall = walls[int(rng.range(0, 3.99f))];
    b.color(wall).box({x, h / 2, z}, {w, h, d});
    b.color(shade(wall, 0.6f)).box({x, h + 0.25f, z}, {w + 0.3f, 0.5f, d + 0.3f});
    // Window bands on the side facing the road.
    const float face = x > 0 ? x - w / 2 - 0.02f : x + w / 2 + 0.02f;
    for (float y = 2; y < h - 1; y += 3)
        b.color({0.2f, 0.26f, 0.34f}).box({face, y, z}, {0.04f, 1.2f, d * 0.8f});
}

void lampPost(Builder& post, Builder& glow, float side, float z) {
    const float x = side * (kRail + 0.5f);
    post.color({0.4f, 0.41f, 0.44f}).box({x, 4.5f, z}, {0.18f, 9, 0.18f});
    post.color({0.4f, 0.41f, 0.44f}).box({x - side * 1.0f, 8.95f, z}, {2.1f, 0.12f, 0.14f});
    glow.color({1, 1, 1}).box({x - side * 1.8f, 8.85f, z}, {0.6f, 0.12f, 0.3f});
}

/// The verges, rails and scenery of one segment variant: 0 woods, 1 lamps, 2 town.
std::vector<Part> roadside(int variant) {
    Part p{"Roadside"}, glow{"LampGlow", {1.0f, 0.9f, 0.7f, 1}, {0.9f, 0.75f, 0.45f}};
    Builder b(p), g(glow);
    Rng rng{uint32_t(101 + variant * 17)};
    grass(b, rng);
    guardRails(b);
    for (float s : {-1.0f, 1.0f}) {
        if (variant == 0) {
            for (int i = 0; i < 7; ++i) tree(b, rng, s * rng.range(13, 40), rng.range(2, kLength - 2));
            hill(b, rng, s * rng.range(100, 140), rng.range(0, kLength));
        } else if (variant == 1) {
            for (float z : {10.0f, 40.0f}) lampPost(b, g, s, s > 0 ? z : z + 15);
            for (int i = 0; i < 4; ++i) roundTree(b, rng, s * rng.range(14, 30), rng.range(2, kLength - 2));
            for (int i = 0; i < 5; ++i)
                b.color(shade({0.22f, 0.4f, 0.14f}, rng.range(0.9f, 1.1f))).prism({s * rng.range(11, 14), 0, rng.range(0, kLength)}, 1, 0.9f, 0.9f, 0.5f, 6);
        } else {
            building(b, rng, s * rng.range(28, 34), 15);
            building(b, rng, s * rng.range(30, 40), 45);
            roundTree(b, rng, s * rng.range(13, 18), rng.range(5, 55));
            hill(b, rng, s * rng.range(110, 150), 30);
        }
    }
    std::vector<Part> parts{p};
    if (!glow.indices.empty()) parts.push_back(glow);
    return parts;
}

std::vector<Part> cone() {
    Part p{"Cone"};
    Builder b(p);
    b.color({0.12f, 0.12f, 0.12f}).box({0, 0.02f, 0}, {0.42f, 0.04f, 0.42f});
    b.color({1.0f, 0.42f, 0.05f}).prism({0, 0.04f, 0}, 1, 0.3f, 0.17f, 0.11f, 10);
    b.color({0.95f, 0.95f, 0.95f}).prism({0, 0.34f, 0}, 1, 0.12f, 0.11f, 0.085f, 10);
    b.color({1.0f, 0.42f, 0.05f}).prism({0, 0.46f, 0}, 1, 0.26f, 0.085f, 0.02f, 10);
    return {p};
}

/// A kicker ramp, 4 m wide and 6 m long, rising to 1.2 m, with chevrons on its face.
std::vector<Part> ramp() {
    Part p{"Ramp"};
    Builder b(p);
    b.color({0.85f, 0.78f, 0.2f}).wedge({0, 0, -3}, 4, 6, 1.2f);
    const float slope = 1.2f / 6;
    for (int i = 0; i < 3; ++i) {
        float z0 = -2.5f + float(i) * 1.8f, z1 = z0 + 0.7f;
        b.color({0.1f, 0.1f, 0.1f})
            .quad({-1.9f, (z0 + 3) * slope + 0.01f, z0}, {1.9f, (z0 + 3) * slope + 0.01f, z0},
                  {1.9f, (z1 + 3) * slope + 0.01f, z1}, {-1.9f, (z1 + 3) * slope + 0.01f, z1}, {0, 1, -slope});
    }
    for (float s : {-1.0f, 1.0f}) b.color({0.8f, 0.1f, 0.1f}).box({s * 2.05f, 0.3f, 0}, {0.1f, 0.6f, 6});
    return {p};
}

}  // namespace

bool writeRoadModels(const std::string& out) {
    const std::string dir = out + "/models/road/";
    if (!writeGlb(dir + "asphalt.glb", {asphalt(false)}) || !writeGlb(dir + "asphalt_twoway.glb", {asphalt(true)})) return false;
    for (int v = 0; v < 3; ++v)
        if (!writeGlb(dir + "roadside_" + std::to_string(v) + ".glb", roadside(v))) return false;
    // Free-standing props for the level scenes, each at its own origin.
    Part tr{"Tree"}, bd{"Building"}, lp{"LampPost"}, lg{"LampGlow", {1.0f, 0.9f, 0.7f, 1}, {0.9f, 0.75f, 0.45f}};
    Builder tb(tr), bb(bd), pb(lp), gb(lg);
    Rng rng{5};
    tree(tb, rng, 0, 0);
    building(bb, rng, 0, 0);
    lampPost(pb, gb, 1, 0);
    for (Part* p : {&lp, &lg})
        for (auto& v : p->positions) v[0] -= kRail + 0.5f;  // the post at the origin, its arm towards -x
    return writeGlb(dir + "cone.glb", cone()) && writeGlb(dir + "ramp.glb", ramp()) && writeGlb(dir + "tree.glb", {tr}) &&
           writeGlb(dir + "building.glb", {bd}) && writeGlb(dir + "lamp_post.glb", {lp, lg});
}

}  // namespace assetgen
