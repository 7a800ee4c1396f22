// The cracked screen a crash that ends the run leaves over the picture: cracks running out
// from a point of impact, joined by broken rings around it, on clear glass with a faint
// frosting where the blow landed. White with alpha, so the picture shows through.

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <vector>

#include "assetgen/Generators.h"

namespace assetgen {
namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr double kPi = 3.14159265358979;

struct Segment {
    double ax, ay, bx, by, width;
};

double distanceTo(const Segment& s, double px, double py) {
    const double vx = s.bx - s.ax, vy = s.by - s.ay, wx = px - s.ax, wy = py - s.ay;
    const double t = std::clamp((wx * vx + wy * vy) / std::max(vx * vx + vy * vy, 1e-9), 0.0, 1.0);
    return std::hypot(wx - vx * t, wy - vy * t);
}

struct Rng {
    uint32_t s;
    double next() {
        s = s * 1664525u + 1013904223u;
        return double(s >> 8) / double(1u << 24);
    }
    double range(double a, double b) { return a + (b - a) * next(); }
};

}  // namespace

bool writeCrackedGlass(const std::string& path) {
    Rng rng{29};
    const double cx = kWidth * 0.58, cy = kHeight * 0.42;
    std::vector<Segment> cracks;
    // Cracks out from the impact, each a jagged line that thins as it runs.
    const int rays = 17;
    std::vector<std::vector<std::array<double, 2>>> paths;
    for (int i = 0; i < rays; ++i) {
        double angle = (i + rng.range(-0.35, 0.35)) * 2 * kPi / rays, x = cx, y = cy, width = 1.7;
        std::vector<std::array<double, 2>> pts{{x, y}};
        const double reach = rng.range(0.45, 1.1) * kWidth;
        for (double run = 0; run < reach;) {
            const double step = rng.range(25, 70);
            angle += rng.range(-0.25, 0.25);
            const double nx = x + std::cos(angle) * step, ny = y + std::sin(angle) * step;
            cracks.push_back({x, y, nx, ny, width});
            x = nx, y = ny, run += step, width = std::max(0.6, width * 0.88);
            pts.push_back({x, y});
        }
        paths.push_back(pts);
    }
    // Broken rings: short cracks between neighbouring rays at a few distances.
    for (int ring = 1; ring <= 4; ++ring)
        for (int i = 0; i < rays; ++i) {
            if (rng.next() < 0.35) continue;
            const auto& a = paths[size_t(i)];
            const auto& b = paths[size_t((i + 1) % rays)];
            const size_t k = size_t(ring);
            if (k >= a.size() || k >= b.size()) continue;
            cracks.push_back({a[k][0], a[k][1], b[k][0], b[k][1], 0.8});
        }
    std::vector<unsigned char> px(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double fx = x + 0.5, fy = y + 0.5;
            double line = 0;
            for (const Segment& s : cracks) {
                const double d = distanceTo(s, fx, fy);
                if (d < s.width + 1) line = std::max(line, std::clamp(s.width + 0.5 - d, 0.0, 1.0));
            }
            // Frosting round the impact, where the glass shattered small.
            const double r = std::hypot(fx - cx, fy - cy);
            const double frost = 0.55 * std::exp(-r / 28.0) + 0.06;
            const double a = std::clamp(std::max(line * 0.9, frost), 0.0, 1.0);
            unsigned char* p = &px[(size_t(y) * kWidth + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(a * 255 + 0.5);
        }
    return stbi_write_png(path.c_str(), kWidth, kHeight, 4, px.data(), kWidth * 4) != 0;
}

}  // namespace assetgen
